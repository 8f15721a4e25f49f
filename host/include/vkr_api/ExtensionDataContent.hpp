#pragma once
// What the host keeps of one extension data item: type id, data string, length unit, transform.

#include "vkr_api/Export.hpp"
#include "vkr_api/Geometry.hpp"
#include "vkr_api/Strings.hpp"
#include "vkr_api/Types.hpp"

namespace VKR {

class VKR_API_EXPORT ExtensionDataContent {
public:
  enum ObjectPathTypeEnum : std::int32_t {
    kObjectPathDefault = 0,
    kObjectPathInstance = 1,
  };

  // The transform starts as the identity.
  ExtensionDataContent(const UTF8String& typeId, const UTF8String& data, UnitTypeEnum lengthUnit,
                       ObjectPathTypeEnum objectPathType);

  UTF8String TypeId() const;
  UTF8String Data() const;
  UnitTypeEnum LengthUnit() const;
  ObjectPathTypeEnum ObjectPathType() const;
  const Matrix3d& Transform() const;
  // Set by the host when the object the data belongs to is placed in the model.
  void SetTransform(const Matrix3d& transform);

private:
  UTF8String m_typeId;
  UTF8String m_data;
  UnitTypeEnum m_lengthUnit;
  ObjectPathTypeEnum m_objectPathType;
  Matrix3d m_transform;
};

}  // namespace VKR
