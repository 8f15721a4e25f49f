#include "Show.hpp"

#include "Items.hpp"
#include "Text.hpp"

namespace extdata {

using namespace VKR::STEPExtensionData;

namespace {

std::string Count(std::size_t count, const char* singular, const char* plural) {
  return std::to_string(count) + " " + (count == 1 ? singular : plural);
}

// Only specified values are shown; an unspecified optional value has no line.
void ShowField(const Field& field, std::ostream& out) {
  struct Visitor {
    std::string operator()(std::monostate) const { return {}; }
    std::string operator()(std::int64_t number) const { return std::to_string(number); }
    std::string operator()(std::uint64_t number) const { return std::to_string(number); }
    std::string operator()(bool flag) const { return flag ? "yes" : "no"; }
    std::string operator()(double number) const { return FormatDouble(number); }
    std::string operator()(const VKR::Position& point) const { return FormatPoint(point); }
    std::string operator()(const BoxValue& box) const {
      return "min " + FormatPoint(box.min) + ", max " + FormatPoint(box.max) +
             (box.valid ? " (valid)" : " (invalid)");
    }
  };
  if (std::holds_alternative<std::monostate>(field.value)) return;
  std::string text;
  if (std::string(field.name) == "lengthUnit")
    text = FormatUnit(static_cast<std::int32_t>(std::get<std::int64_t>(field.value)));
  else if (std::string(field.name) == "numberOfChildren" &&
           std::get<std::int64_t>(field.value) == -1)
    text = "-1 (not set)";
  else
    text = std::visit(Visitor{}, field.value);
  out << "    " << field.label << ": " << text << "\n";
}

void ShowAttribute(UserAttribute attribute, std::ostream& out) {
  out << "    " << Quote(ToUtf8(attribute.ValueName())) << " ";
  VKR::UTF16String text;
  int integer = 0;
  double real = 0;
  bool flag = false;
  if (attribute.IsString(text))
    out << "string " << Quote(ToUtf8(text));
  else if (attribute.IsInt(integer))
    out << "int " << integer;
  else if (attribute.IsDouble(real))
    out << "double " << FormatDouble(real);
  else if (attribute.IsBool(flag))
    out << "bool " << (flag ? "true" : "false");
  else
    out << "none (no value)";
  out << "\n";
}

}  // namespace

void ShowRecord(const LoadedRecord& record, std::ostream& out) {
  if (record.ambiguous) {
    out << "empty record: the list is empty, and an empty validation record and an empty uda "
           "record are the same data string (give --type to choose)\n";
    return;
  }
  out << KindName(record.kind) << " record " << TypeIdOf(record.kind) << "\n";
  if (record.contentUnit)
    out << "  content length unit: " << FormatUnit(*record.contentUnit) << "\n";
  if (record.kind == Kind::kValidation) {
    const ValidationPropertiesExtensionData& list = *record.validation;
    out << "  " << Count(list.Size(), "item", "items") << "\n";
    for (std::size_t index = 0; index < list.Size(); ++index) {
      const ValidationProperties* item = list.ValidationPropertiesAt(index);
      out << "  [" << index << "] ";
      if (item == nullptr) {
        out << "null\n";
        continue;
      }
      const ItemView view = ViewOf(*item);
      out << view.className << "\n";
      for (const Field& field : view.fields) ShowField(field, out);
    }
  } else {
    const UDAExtensionData& list = *record.uda;
    out << "  " << Count(list.ItemCount(), "group", "groups") << "\n";
    for (std::size_t index = 0; index < list.ItemCount(); ++index) {
      const UDAPropertyGroup* group = list.ItemAt(index);
      out << "  [" << index << "] ";
      if (group == nullptr) {
        out << "null\n";
        continue;
      }
      out << "group " << Quote(ToUtf8(group->Name())) << ", "
          << Count(group->ItemCount(), "attribute", "attributes") << "\n";
      for (std::size_t at = 0; at < group->ItemCount(); ++at) ShowAttribute(group->ItemAt(at), out);
    }
  }
}

}  // namespace extdata
