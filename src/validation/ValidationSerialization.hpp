#pragma once
// Archive traits of the validation item classes: export keys and tracking. Every unit that
// instantiates archive code for these classes must see them.

#include <boost/serialization/export.hpp>
#include <boost/serialization/tracking.hpp>

#include "STEPExtensionData/ValidationProperties.hpp"

BOOST_CLASS_EXPORT_KEY2(VKR::STEPExtensionData::CurveGeomValidationProperties,
                        "STEPExtensionData::CurveGeomValidationProperties")
BOOST_CLASS_EXPORT_KEY2(VKR::STEPExtensionData::SurfaceGeomValidationProperties,
                        "STEPExtensionData::SurfaceGeomValidationProperties")
BOOST_CLASS_EXPORT_KEY2(VKR::STEPExtensionData::SolidGeomValidationProperties,
                        "STEPExtensionData::SolidGeomValidationProperties")
BOOST_CLASS_EXPORT_KEY2(VKR::STEPExtensionData::PointGeomValidationProperties,
                        "STEPExtensionData::PointGeomValidationProperties")
BOOST_CLASS_EXPORT_KEY2(VKR::STEPExtensionData::BoundingBoxValidationProperties,
                        "STEPExtensionData::BoundingBoxValidationProperties")
BOOST_CLASS_EXPORT_KEY2(VKR::STEPExtensionData::AssemblyValidationProperties,
                        "STEPExtensionData::AssemblyValidationProperties")

// Items are written in full wherever they occur.
BOOST_CLASS_TRACKING(VKR::STEPExtensionData::CurveGeomValidationProperties,
                     boost::serialization::track_never)
BOOST_CLASS_TRACKING(VKR::STEPExtensionData::SurfaceGeomValidationProperties,
                     boost::serialization::track_never)
BOOST_CLASS_TRACKING(VKR::STEPExtensionData::SolidGeomValidationProperties,
                     boost::serialization::track_never)
BOOST_CLASS_TRACKING(VKR::STEPExtensionData::PointGeomValidationProperties,
                     boost::serialization::track_never)
BOOST_CLASS_TRACKING(VKR::STEPExtensionData::BoundingBoxValidationProperties,
                     boost::serialization::track_never)
BOOST_CLASS_TRACKING(VKR::STEPExtensionData::AssemblyValidationProperties,
                     boost::serialization::track_never)
