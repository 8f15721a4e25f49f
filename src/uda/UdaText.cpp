#include "uda/UdaText.hpp"

#include <boost/archive/archive_exception.hpp>
#include <climits>
#include <cstdint>
#include <memory>
#include <cstring>
#include <vector>

#include "frame/TextReader.hpp"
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

class Reader {
public:
  Reader(const char* text, std::size_t size) : m_text(text, size, Traits()) {}

  bool Record(UDAExtensionData& record) {
    std::size_t cls = 0;
    bool isNull = false;
    std::uint64_t count = 0;
    std::uint64_t itemVersion = 0;
    if (!m_text.Header() || !m_text.Object(kRecord) || !m_text.Pointer(kList, {kList}, cls, isNull) ||
        isNull || !m_text.Object(kListBase) || !m_text.Count(count) ||
        !m_text.Unsigned(itemVersion) || itemVersion != 0) {
      return false;
    }
    for (std::uint64_t g = 0; g < count; ++g) {
      if (!m_text.Pointer(kGroup, {kGroup}, cls, isNull)) return false;
      if (isNull) {
        record.AddItem(std::unique_ptr<UDAPropertyGroup>());
        continue;
      }
      auto group = std::make_unique<UDAPropertyGroup>();
      UTF16String name;
      std::uint64_t attributes = 0;
      if (!Text(name) || !m_text.Object(kAttributes) || !m_text.Object(kAttributesBase) ||
          !m_text.Count(attributes) || !m_text.Unsigned(itemVersion) || itemVersion != 0)
        return false;
      group->SetName(name);
      for (std::uint64_t a = 0; a < attributes; ++a) {
        UserAttribute attribute;
        if (!Attribute(attribute)) return false;
        group->AddItem(attribute);
      }
      record.AddItem(std::move(group));
    }
    return true;
  }

private:
  bool Text(UTF16String& value) {
    if (!m_text.Object(kText) || !m_text.String(m_bytes)) return false;
    value = UTF16String(UTF8String(m_bytes.c_str()));
    return true;
  }

  bool Attribute(UserAttribute& attribute) {
    UTF16String name;
    std::int64_t type = 0;
    if (!m_text.Object(kAttribute) || !Text(name) || !m_text.Int(type)) return false;
    attribute.SetValueName(name);
    switch (type) {
      case UserAttribute::kValueTypeNone:
        return true;
      case UserAttribute::kValueTypeString: {
        UTF16String value;
        if (!Text(value)) return false;
        attribute.SetValue(value);
        return true;
      }
      case UserAttribute::kValueTypeInt: {
        std::int64_t value = 0;
        if (!m_text.Int(value) || value < INT32_MIN || value > INT32_MAX) return false;
        attribute.SetValue(static_cast<int>(value));
        return true;
      }
      case UserAttribute::kValueTypeDouble: {
        double value = 0;
        if (!m_text.Double(value)) return false;
        attribute.SetValue(value);
        return true;
      }
      case UserAttribute::kValueTypeBool: {
        bool value = false;
        if (!m_text.Bool(value)) return false;
        attribute.SetValue(value);
        return true;
      }
      default:
        return false;  // a type the API cannot set: left to the archive-based reader
    }
  }

  TextReader m_text;
  std::string m_bytes;
};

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

namespace VKR {
namespace STEPExtensionData {
namespace detail {

bool ReadUdaText(const char* text, std::size_t size, UDAExtensionData& record) {
  Reader reader(text, size);
  if (!reader.Record(record)) return false;
  // Taken only when the record writes back to exactly this text: then the archive-based reader,
  // for which the writer's bytes are Boost's own, reads the same values from it.
  std::string again;
  try {
    WriteUdaText(record, again);
  } catch (const boost::archive::archive_exception&) {
    return false;  // a value no text can hold, such as an infinity spelled out
  }
  return again.size() == size && std::memcmp(again.data(), text, size) == 0;
}

}  // namespace detail
}  // namespace STEPExtensionData
}  // namespace VKR
