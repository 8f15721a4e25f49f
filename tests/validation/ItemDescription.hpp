#pragma once
// Canonical text of validation items and records, for comparing them exactly: every double is
// shown by its bit pattern, so -0.0, denormals and NaN payloads all count. Items are read
// through the item field table, field by field.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <variant>
#include <vector>

#include "ItemFields.hpp"
#include "STEPExtensionData/ValidationPropertiesExtensionData.hpp"

namespace stepext_test {

inline std::string Bits(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  char text[64];
  std::snprintf(text, sizeof text, "%016llx(%.17g)", static_cast<unsigned long long>(bits), value);
  return text;
}

inline std::string Bits(const VKR::Position& p) {
  return "(" + Bits(p.X()) + " " + Bits(p.Y()) + " " + Bits(p.Z()) + ")";
}

inline std::string Bits(const VKR::STEPExtensionData::BoundingBox& box) {
  return "[" + Bits(box.MinPoint()) + " " + Bits(box.MaxPoint()) + "]";
}

// What a caller's variable holds before a getter runs; no item stores it by default.
template <class T>
T Sentinel();
template <>
inline double Sentinel<double>() {
  return 7.5;
}
template <>
inline VKR::Position Sentinel<VKR::Position>() {
  return VKR::Position(7.5, -7.5, 7.25);
}

inline VKR::STEPExtensionData::fields::Value SentinelOf(VKR::STEPExtensionData::fields::Kind kind) {
  using VKR::STEPExtensionData::fields::Kind;
  if (kind == Kind::kPoint) return Sentinel<VKR::Position>();
  return Sentinel<double>();
}

inline std::string Bits(const VKR::STEPExtensionData::fields::Value& value) {
  using VKR::STEPExtensionData::fields::BoxValue;
  struct Visitor {
    std::string operator()(std::monostate) const { return "?(no value)"; }
    std::string operator()(std::int64_t number) const { return std::to_string(number); }
    std::string operator()(std::uint64_t number) const { return std::to_string(number); }
    std::string operator()(bool flag) const { return std::to_string(flag); }
    std::string operator()(double number) const { return Bits(number); }
    std::string operator()(const VKR::Position& point) const { return Bits(point); }
    std::string operator()(const BoxValue& box) const {
      return Bits(VKR::STEPExtensionData::BoundingBox(box.min, box.max));
    }
  };
  return std::visit(Visitor{}, value);
}

// "-" for an unspecified optional value; the caller's variable must then stay untouched.
inline std::string DescribeField(const VKR::STEPExtensionData::fields::Field& field,
                                 const VKR::STEPExtensionData::ValidationProperties& item) {
  using VKR::STEPExtensionData::fields::Value;
  Value value = field.optional ? SentinelOf(field.kind) : Value();
  const std::string before = Bits(value);
  const VKR::IsValueSpecifiedEnum state = field.read(item, value);
  if (state == VKR::kValueNotSpecified) {
    if (!field.optional) return "?(plain value not specified)";
    return Bits(value) == before ? "-" : "-(variable changed)";
  }
  return state == VKR::kValueSpecified ? Bits(value) : "?(bad state)";
}

// The item's class and every value it reports, in the order the class stores them, the length
// unit included when asked for.
inline std::string Describe(const VKR::STEPExtensionData::ValidationProperties* item,
                            bool withUnit = true) {
  namespace fields = VKR::STEPExtensionData::fields;
  if (item == nullptr) return "null";
  const fields::ItemClass* entry = fields::ClassOf(*item);
  if (entry == nullptr) return "unknown class";
  std::string text = entry->name;
  for (const fields::Field& field : entry->fields) {
    if (!withUnit && field.kind == fields::Kind::kUnit) continue;
    text += std::string(" ") + field.name + "=" + DescribeField(field, *item);
  }
  return text;
}

inline std::vector<std::string> Describe(
    const VKR::STEPExtensionData::ValidationPropertiesExtensionData& record, bool withUnit = true) {
  std::vector<std::string> entries;
  for (std::size_t i = 0; i < record.Size(); ++i) {
    entries.push_back(Describe(record.ValidationPropertiesAt(i), withUnit));
  }
  return entries;
}

}  // namespace stepext_test
