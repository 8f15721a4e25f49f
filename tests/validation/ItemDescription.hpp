#pragma once
// Canonical text of validation items and records, for comparing them exactly: every double is
// shown by its bit pattern, so -0.0, denormals and NaN payloads all count.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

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

// "-" for an unspecified value; the caller's variable must then stay untouched.
template <class T, class Getter>
std::string Optional(Getter getter) {
  T value = Sentinel<T>();
  const T before = value;
  const VKR::IsValueSpecifiedEnum state = getter(value);
  if (state == VKR::kValueNotSpecified) {
    return Bits(value) == Bits(before) ? "-" : "-(variable changed)";
  }
  return state == VKR::kValueSpecified ? Bits(value) : "?(bad state)";
}

// The item's class and every value it reports, the length unit included when asked for.
inline std::string Describe(const VKR::STEPExtensionData::ValidationProperties* item,
                            bool withUnit = true) {
  using namespace VKR;
  using namespace VKR::STEPExtensionData;
  if (item == nullptr) return "null";
  std::string text;
  if (const auto* geom = dynamic_cast<const GeomValidationProperties*>(item)) {
    if (withUnit) text += "unit=" + std::to_string(static_cast<std::int32_t>(geom->LengthUnit()));
  }
  if (const auto* bounded = dynamic_cast<const BoundedGeomValidationProperties*>(item)) {
    text += " centroid=" + Optional<Position>([&](Position& p) { return bounded->Centroid(p); });
    text += " independent=" + std::to_string(bounded->IndependentGeometry());
  }
  if (const auto* curve = dynamic_cast<const CurveGeomValidationProperties*>(item)) {
    return "Curve " + text +
           " length=" + Optional<double>([&](double& d) { return curve->Length(d); });
  }
  if (const auto* solid = dynamic_cast<const SolidGeomValidationProperties*>(item)) {
    return "Solid " + text +
           " area=" + Optional<double>([&](double& d) { return solid->SurfaceArea(d); }) +
           " volume=" + Optional<double>([&](double& d) { return solid->Volume(d); }) +
           " wetted=" + Optional<double>([&](double& d) { return solid->WettedArea(d); });
  }
  if (const auto* surface = dynamic_cast<const SurfaceGeomValidationProperties*>(item)) {
    return "Surface " + text +
           " area=" + Optional<double>([&](double& d) { return surface->SurfaceArea(d); });
  }
  if (const auto* point = dynamic_cast<const PointGeomValidationProperties*>(item)) {
    return "Point " + text + " count=" + std::to_string(point->NumberOfPoints()) +
           " centroid=" + Optional<Position>([&](Position& p) { return point->Centroid(p); });
  }
  if (const auto* box = dynamic_cast<const BoundingBoxValidationProperties*>(item)) {
    return "Box " + text + " box=" + Bits(box->BoundingBox());
  }
  if (const auto* assembly = dynamic_cast<const AssemblyValidationProperties*>(item)) {
    return "Assembly " + text + " children=" + std::to_string(assembly->NumberOfChildren()) +
           " centroid=" +
           Optional<Position>([&](Position& p) { return assembly->NotionalSolidsCentroid(p); });
  }
  return "unknown class " + text;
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
