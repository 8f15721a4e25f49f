#pragma once
// Helpers of the attribute, group and record tests: builders, and descriptions of what an
// attribute, a group or a record holds, so that tests compare one readable string.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "STEPExtensionData/UDAExtensionData.hpp"
#include "STEPExtensionData/UserAttributes.hpp"

namespace uda_test {

using VKR::STEPExtensionData::UDAExtensionData;
using VKR::STEPExtensionData::UDAPropertyGroup;
using VKR::STEPExtensionData::UserAttribute;

inline std::string Utf8(const VKR::UTF16String& text) { return VKR::UTF8String(text).Value(); }

// The bit pattern of a double, so that -0.0, subnormals and last-digit differences show.
inline std::string Bits(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(bits));
  return buffer;
}

// "name=type:value", found through the typed queries.
inline std::string Describe(UserAttribute& attribute) {
  const std::string prefix = Utf8(attribute.ValueName()) + "=";
  VKR::UTF16String text;
  int integer = 0;
  double real = 0;
  bool boolean = false;
  if (attribute.IsString(text)) return prefix + "string:" + Utf8(text);
  if (attribute.IsInt(integer)) return prefix + "int:" + std::to_string(integer);
  if (attribute.IsDouble(real)) return prefix + "double:" + Bits(real);
  if (attribute.IsBool(boolean)) return prefix + (boolean ? "bool:1" : "bool:0");
  return prefix + "none";
}
inline std::string Describe(UserAttribute&& attribute) { return Describe(attribute); }

// "name{attribute, attribute}"; path and sub-entity id are left out.
inline std::string Describe(const UDAPropertyGroup& group) {
  std::string out = Utf8(group.Name()) + "{";
  for (std::size_t i = 0; i < group.ItemCount(); ++i) {
    if (i > 0) out += ", ";
    out += Describe(group.ItemAt(i));
  }
  return out + "}";
}

// One line per entry, "null" for a null entry.
inline std::vector<std::string> Describe(const UDAExtensionData& record) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < record.ItemCount(); ++i) {
    const UDAPropertyGroup* group = record.ItemAt(i);
    out.push_back(group ? Describe(*group) : "null");
  }
  return out;
}

inline UserAttribute Attribute(const wchar_t* name) {
  UserAttribute attribute;
  attribute.SetValueName(name);
  return attribute;
}

template <class T>
UserAttribute Attribute(const wchar_t* name, T value) {
  UserAttribute attribute = Attribute(name);
  attribute.SetValue(value);
  return attribute;
}

// A new group; the caller (usually a record's AddItem) takes ownership.
inline UDAPropertyGroup* NewGroup(const wchar_t* name,
                                  std::initializer_list<UserAttribute> attributes = {}) {
  auto* group = new UDAPropertyGroup();
  group->SetName(name);
  for (const UserAttribute& attribute : attributes) group->AddItem(attribute);
  return group;
}

// Makes Save and Load callable, to see what they do to their argument and the record.
class OpenRecord : public UDAExtensionData {
public:
  using UDAExtensionData::Load;
  using UDAExtensionData::Save;
};

// The data string of a record holding one group G whose only attribute is the one given,
// up to the attribute's own tokens.
inline const std::string kOneAttributePrefix =
    "22 serialization::archive 16 0 0 1 1 0\n0 0 0 1 0 3 1 0\n1 0 0 1 G 0 0 0 0 1 0 0 0 ";

}  // namespace uda_test
