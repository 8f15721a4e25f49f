#include "STEPExtensionData/ValidationPropertiesExtensionData.hpp"

#include <memory>

#include "frame/Archive.hpp"
#include "frame/HostSerialization.hpp"
#include "frame/RecordFrame.hpp"
#include "validation/ValidationSerialization.hpp"

namespace VKR {
namespace STEPExtensionData {

const UTF8String ValidationPropertiesExtensionData::kExtensionDataTypeId(
    "EF759BB1-C155-4692-B366-29F387356E74");

ValidationPropertiesExtensionData::ValidationPropertiesExtensionData()
    : m_list(new Vector<ValidationProperties*>()) {}

ValidationPropertiesExtensionData::~ValidationPropertiesExtensionData() {
  ClearValidationProperties();
  delete m_list;
}

void ValidationPropertiesExtensionData::AddValidationProperties(ValidationProperties* item) {
  m_list->push_back(item);
}

void ValidationPropertiesExtensionData::ClearValidationProperties() {
  for (ValidationProperties* item : *m_list) delete item;
  m_list->clear();
}

std::size_t ValidationPropertiesExtensionData::Size() const { return m_list->size(); }

const ValidationProperties* ValidationPropertiesExtensionData::ValidationPropertiesAt(
    std::size_t index) const {
  static_cast<void>(AssertOption::IsAssertEnabled());
  return index < m_list->size() ? (*m_list)[index] : nullptr;
}

void ValidationPropertiesExtensionData::TransformBy(const Transf& transform) {
  for (ValidationProperties* item : *m_list) {
    if (item) item->TransformBy(transform);
  }
}

void ValidationPropertiesExtensionData::SetLengthUnit(UnitTypeEnum unit) {
  for (ValidationProperties* item : *m_list) {
    if (auto* geom = dynamic_cast<GeomValidationProperties*>(item)) geom->SetLengthUnit(unit);
  }
}

UTF8String ValidationPropertiesExtensionData::GetExtensionDataTypeId() const {
  return kExtensionDataTypeId;
}

void ValidationPropertiesExtensionData::Load(const UTF8String& data) {
  detail::LoadRecord(*this, data);
}

void ValidationPropertiesExtensionData::Save(UTF8String& data) const {
  detail::SaveRecord(*this, data);
}

template <class Archive>
void ValidationPropertiesExtensionData::save(Archive& archive, unsigned int /*version*/) const {
  const Vector<ValidationProperties*>* const list = m_list;
  archive << list;
}

template <class Archive>
void ValidationPropertiesExtensionData::load(Archive& archive, unsigned int /*version*/) {
  // Allocated first, so that the record owns a list whatever fails from here on.
  auto fallback = std::make_unique<Vector<ValidationProperties*>>();
  ClearValidationProperties();
  delete m_list;
  m_list = nullptr;
  Vector<ValidationProperties*>* loaded = nullptr;
  try {
    archive >> loaded;
  } catch (...) {
    // The archive leaves the slot null or holding a list of null entries and complete items.
    m_list = loaded ? loaded : fallback.release();
    throw;
  }
  // A null list pointer reads as an empty list.
  m_list = loaded ? loaded : fallback.release();
}

STEPEXT_INSTANTIATE_ARCHIVE_MEMBERS(ValidationPropertiesExtensionData);

}  // namespace STEPExtensionData
}  // namespace VKR
