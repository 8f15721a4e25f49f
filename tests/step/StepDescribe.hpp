#pragma once
// Compact text of what a target holds, so that tests state expected values as lines written
// from the STEP text. Numbers are printed in their shortest form that reads back the same.

#include <charconv>
#include <string>
#include <vector>

#include "STEPExtensionData/STEP/StepReader.hpp"

namespace stepext_step_test {

inline std::string Number(double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
  return std::string(buffer, result.ptr);
}

inline std::string Point(const VKR::Position& p) {
  return Number(p.X()) + "," + Number(p.Y()) + "," + Number(p.Z());
}

inline std::string Unit(VKR::UnitTypeEnum unit) {
  switch (unit) {
    case VKR::kUnitMillimeter: return "mm";
    case VKR::kUnitCentimeter: return "cm";
    case VKR::kUnitMeter: return "m";
    case VKR::kUnitInch: return "in";
    case VKR::kUnitFoot: return "ft";
    default: return "unit" + std::to_string(static_cast<int>(unit));
  }
}

// "solid mm volume=1000 area=600 centroid=5,5,5" and the like: only specified values.
inline std::string Item(const VKR::STEPExtensionData::ValidationProperties* item) {
  using namespace VKR;
  using namespace VKR::STEPExtensionData;
  if (item == nullptr) return "null";
  std::string out;
  double value = 0;
  Position point;
  const auto* geom = dynamic_cast<const GeomValidationProperties*>(item);
  const std::string unit = geom != nullptr ? " " + Unit(geom->LengthUnit()) : "";
  if (const auto* solid = dynamic_cast<const SolidGeomValidationProperties*>(item)) {
    out = "solid" + unit;
    if (solid->Volume(value)) out += " volume=" + Number(value);
    if (solid->SurfaceArea(value)) out += " area=" + Number(value);
    if (solid->WettedArea(value)) out += " wetted=" + Number(value);
    if (solid->Centroid(point)) out += " centroid=" + Point(point);
    if (solid->IndependentGeometry()) out += " independent";
  } else if (const auto* surface = dynamic_cast<const SurfaceGeomValidationProperties*>(item)) {
    out = "surface" + unit;
    if (surface->SurfaceArea(value)) out += " area=" + Number(value);
    if (surface->Centroid(point)) out += " centroid=" + Point(point);
    if (surface->IndependentGeometry()) out += " independent";
  } else if (const auto* curve = dynamic_cast<const CurveGeomValidationProperties*>(item)) {
    out = "curve" + unit;
    if (curve->Length(value)) out += " length=" + Number(value);
    if (curve->Centroid(point)) out += " centroid=" + Point(point);
    if (curve->IndependentGeometry()) out += " independent";
  } else if (const auto* points = dynamic_cast<const PointGeomValidationProperties*>(item)) {
    out = "points" + unit + " count=" + std::to_string(points->NumberOfPoints());
    if (points->Centroid(point)) out += " centroid=" + Point(point);
  } else if (const auto* box = dynamic_cast<const BoundingBoxValidationProperties*>(item)) {
    out = "box" + unit + " min=" + Point(box->BoundingBox().MinPoint()) +
          " max=" + Point(box->BoundingBox().MaxPoint());
  } else if (const auto* assembly = dynamic_cast<const AssemblyValidationProperties*>(item)) {
    out = "assembly" + unit + " children=" + std::to_string(assembly->NumberOfChildren());
    if (assembly->NotionalSolidsCentroid(point)) out += " centroid=" + Point(point);
  } else {
    out = "unknown";
  }
  return out;
}

inline std::vector<std::string> Items(const VKR::STEPExtensionData::STEP::Target& target) {
  std::vector<std::string> out;
  if (!target.validation) return out;
  for (std::size_t i = 0; i < target.validation->Size(); ++i) {
    out.push_back(Item(target.validation->ValidationPropertiesAt(i)));
  }
  return out;
}

inline std::string Utf8(const VKR::UTF16String& text) { return VKR::UTF8String(text).Value(); }

// "name: string 'text'", "name: int 3", "name: double 2.5", "name: bool true".
inline std::string Attribute(VKR::STEPExtensionData::UserAttribute attribute) {
  std::string out = Utf8(attribute.ValueName()) + ": ";
  bool flag = false;
  int integer = 0;
  double real = 0;
  VKR::UTF16String text;
  if (attribute.IsString(text)) return out + "string '" + Utf8(text) + "'";
  if (attribute.IsInt(integer)) return out + "int " + std::to_string(integer);
  if (attribute.IsDouble(real)) return out + "double " + Number(real);
  if (attribute.IsBool(flag)) return out + (flag ? "bool true" : "bool false");
  return out + "none";
}

// Each group as its name, then its attributes.
inline std::vector<std::vector<std::string>> Groups(const VKR::STEPExtensionData::STEP::Target& target) {
  std::vector<std::vector<std::string>> out;
  if (!target.uda) return out;
  for (std::size_t i = 0; i < target.uda->ItemCount(); ++i) {
    const auto* group = target.uda->ItemAt(i);
    std::vector<std::string> lines = {"[" + Utf8(group->Name()) + "]"};
    for (std::size_t k = 0; k < group->ItemCount(); ++k) lines.push_back(Attribute(group->ItemAt(k)));
    out.push_back(lines);
  }
  return out;
}

inline const VKR::STEPExtensionData::STEP::Target* Find(
    const VKR::STEPExtensionData::STEP::ReadResult& result, long entity) {
  for (const auto& target : result.targets) {
    if (target.entity == entity) return &target;
  }
  return nullptr;
}

// Instance numbers of the diagnostics, and whether one of them mentions text.
inline std::vector<long> Entities(const std::vector<VKR::STEPExtensionData::STEP::Diagnostic>& list) {
  std::vector<long> out;
  for (const auto& diagnostic : list) out.push_back(diagnostic.entity);
  return out;
}

inline bool Mentions(const std::vector<VKR::STEPExtensionData::STEP::Diagnostic>& list, long entity,
                     const std::string& text) {
  for (const auto& diagnostic : list) {
    if (diagnostic.entity == entity && diagnostic.message.find(text) != std::string::npos) return true;
  }
  return false;
}

}  // namespace stepext_step_test
