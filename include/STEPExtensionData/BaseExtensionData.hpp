#pragma once
// Common base of the extension data records: conversion to and from the host's content object.

#include "STEPExtensionData/Export.hpp"
#include "vkr_api/ExtensionDataContent.hpp"

namespace boost {
namespace serialization {
class access;
}  // namespace serialization
}  // namespace boost

namespace VKR {
namespace STEPExtensionData {

class STEPEXT_EXPORT BaseExtensionData {
public:
  virtual ~BaseExtensionData();

  BaseExtensionData(const BaseExtensionData&) = delete;
  BaseExtensionData& operator=(const BaseExtensionData&) = delete;

  // Loads the content's data string; with the flag set, then applies the content's transform
  // (when it has one) and length unit, in that order.
  virtual void Init(const ExtensionDataContent& content, bool applyTransformAndUnit);
  virtual void TransformBy(const Transf& transform);
  virtual void SetLengthUnit(UnitTypeEnum unit);
  virtual UTF8String GetExtensionDataTypeId() const = 0;

  // A new content holding this record's type id and data string, tagged with lengthUnit.
  ExtensionDataContent AsExtensionDataContent(UnitTypeEnum lengthUnit) const;

protected:
  BaseExtensionData();

  // Replace the record by the one read from the archive text, or write it as archive text.
  virtual void Load(const UTF8String& data);
  virtual void Save(UTF8String& data) const;

private:
  friend class boost::serialization::access;
  template <class Archive>
  void serialize(Archive& /*archive*/, unsigned int /*version*/) {}
};

}  // namespace STEPExtensionData
}  // namespace VKR
