#pragma once
// Reads every value a loaded record holds, so that the sanitizers see any broken object.

#include <cstddef>

#include "STEPExtensionData/UDAExtensionData.hpp"
#include "STEPExtensionData/ValidationPropertiesExtensionData.hpp"

namespace stepext_test {

inline void Exercise(const VKR::STEPExtensionData::ValidationPropertiesExtensionData& record) {
  using namespace VKR;
  using namespace VKR::STEPExtensionData;
  for (std::size_t i = 0; i <= record.Size(); ++i) {
    const ValidationProperties* item = record.ValidationPropertiesAt(i);
    if (item == nullptr) continue;
    Position p;
    double d = 0;
    if (const auto* geom = dynamic_cast<const GeomValidationProperties*>(item)) {
      static_cast<void>(geom->LengthUnit());
    }
    if (const auto* bounded = dynamic_cast<const BoundedGeomValidationProperties*>(item)) {
      static_cast<void>(bounded->Centroid(p));
      static_cast<void>(bounded->IndependentGeometry());
    }
    if (const auto* curve = dynamic_cast<const CurveGeomValidationProperties*>(item)) {
      static_cast<void>(curve->Length(d));
    }
    if (const auto* surface = dynamic_cast<const SurfaceGeomValidationProperties*>(item)) {
      static_cast<void>(surface->SurfaceArea(d));
    }
    if (const auto* solid = dynamic_cast<const SolidGeomValidationProperties*>(item)) {
      static_cast<void>(solid->Volume(d));
      static_cast<void>(solid->WettedArea(d));
    }
    if (const auto* point = dynamic_cast<const PointGeomValidationProperties*>(item)) {
      static_cast<void>(point->NumberOfPoints());
      static_cast<void>(point->Centroid(p));
    }
    if (const auto* box = dynamic_cast<const BoundingBoxValidationProperties*>(item)) {
      static_cast<void>(box->BoundingBox().IsValid());
    }
    if (const auto* assembly = dynamic_cast<const AssemblyValidationProperties*>(item)) {
      static_cast<void>(assembly->NumberOfChildren());
      static_cast<void>(assembly->NotionalSolidsCentroid(p));
    }
  }
}

inline void Exercise(const VKR::STEPExtensionData::UDAExtensionData& record) {
  using namespace VKR;
  using namespace VKR::STEPExtensionData;
  for (std::size_t i = 0; i < record.ItemCount(); ++i) {
    const UDAPropertyGroup* group = record.ItemAt(i);
    if (group == nullptr) continue;
    const UDAPropertyGroup copy(*group);
    static_cast<void>(copy.Name());
    for (std::size_t k = 0; k < copy.ItemCount(); ++k) {
      UserAttribute attribute = copy.ItemAt(k);
      UTF16String s;
      int n = 0;
      double d = 0;
      bool b = false;
      static_cast<void>(attribute.ValueName());
      static_cast<void>(attribute.IsString(s));
      static_cast<void>(attribute.IsInt(n));
      static_cast<void>(attribute.IsDouble(d));
      static_cast<void>(attribute.IsBool(b));
    }
  }
}

}  // namespace stepext_test
