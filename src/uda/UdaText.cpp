#include "uda/UdaText.hpp"

#include <cstdint>
#include <cstring>
#include <vector>

#include "frame/TextWriter.hpp"

namespace VKR {
namespace STEPExtensionData {
namespace detail {

namespace {

// The classes of a UDA record's text, numbered in the text in the order it first meets them.
enum Class : std::size_t {
  kRecord,
  kList,
  kListBase,
  kGroup,
  kText,
  kAttributes,
  kAttributesBase,
  kAttribute,
  kClassCount
};

const std::vector<TextWriter::ClassTraits>& Traits() {
  static const std::vector<TextWriter::ClassTraits> traits = [] {
    std::vector<TextWriter::ClassTraits> table(kClassCount, {false, nullptr});
    table[kList].tracked = true;
    table[kGroup].tracked = true;
    return table;
  }();
  return traits;
}

// Wide text as the bytes of its UTF-8 form, up to its first NUL.
void Text(TextWriter& text, const UTF16String& value) {
  text.Object(kText);
  const UTF8String utf8(value);
  const char* const bytes = utf8.Value();
  text.String(bytes, std::strlen(bytes));
}

void Attribute(TextWriter& text, const UserAttribute& attribute) {
  text.Object(kAttribute);
  Text(text, attribute.ValueName());
  const UserAttribute::ValueTypeEnum type = attribute.ValueType();
  text.Int(static_cast<std::int32_t>(type));
  UTF16String string;
  int integer = 0;
  double real = 0;
  bool flag = false;
  if (attribute.IsString(string)) {
    Text(text, string);
  } else if (attribute.IsInt(integer)) {
    text.Int(integer);
  } else if (attribute.IsDouble(real)) {
    text.Double(real);
  } else if (attribute.IsBool(flag)) {
    text.Bool(flag);
  }
}

}  // namespace

void WriteUdaText(const UDAExtensionData& record, std::string& out) {
  TextWriter text(out, Traits());
  text.Object(kRecord);
  text.Pointer(kList, kList);
  text.Object(kListBase);
  text.Unsigned(record.ItemCount());
  text.Unsigned(0);  // the item version
  for (const UDAPropertyGroup* group : record) {
    if (group == nullptr) {
      text.NullPointer(kGroup);
      continue;
    }
    text.Pointer(kGroup, kGroup);
    Text(text, group->Name());
    text.Object(kAttributes);
    text.Object(kAttributesBase);
    text.Unsigned(group->ItemCount());
    text.Unsigned(0);
    for (const UserAttribute& attribute : *group) Attribute(text, attribute);
  }
}

}  // namespace detail
}  // namespace STEPExtensionData
}  // namespace VKR

