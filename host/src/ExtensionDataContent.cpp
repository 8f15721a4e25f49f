#include "vkr_api/ExtensionDataContent.hpp"

namespace VKR {

ExtensionDataContent::ExtensionDataContent(const UTF8String& typeId, const UTF8String& data,
                                           UnitTypeEnum lengthUnit,
                                           ObjectPathTypeEnum objectPathType)
    : m_typeId(typeId), m_data(data), m_lengthUnit(lengthUnit), m_objectPathType(objectPathType) {}

UTF8String ExtensionDataContent::TypeId() const { return m_typeId; }
UTF8String ExtensionDataContent::Data() const { return m_data; }
UnitTypeEnum ExtensionDataContent::LengthUnit() const { return m_lengthUnit; }
ExtensionDataContent::ObjectPathTypeEnum ExtensionDataContent::ObjectPathType() const {
  return m_objectPathType;
}
const Matrix3d& ExtensionDataContent::Transform() const { return m_transform; }
void ExtensionDataContent::SetTransform(const Matrix3d& transform) { m_transform = transform; }

}  // namespace VKR
