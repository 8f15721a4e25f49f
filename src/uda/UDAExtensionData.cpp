#include "STEPExtensionData/UDAExtensionData.hpp"

#include <memory>
#include <stdexcept>

#include "frame/Archive.hpp"
#include "frame/HostSerialization.hpp"
#include "frame/RecordFrame.hpp"
#include "vkr_api/Types.hpp"

namespace VKR {
namespace STEPExtensionData {

const UTF8String UDAExtensionData::kExtensionDataTypeId("F6F624B3-49A0-4D33-8D76-0982EF29EDC3");

UDAExtensionData::UDAExtensionData() : m_list(new Vector<UDAPropertyGroup*>()) {}

UDAExtensionData::~UDAExtensionData() {
  DeleteGroups();
  delete m_list;
}

void UDAExtensionData::DeleteGroups() {
  for (UDAPropertyGroup* group : *m_list) delete group;
  m_list->clear();
}

void UDAExtensionData::AddItem(UDAPropertyGroup* group) { m_list->push_back(group); }

UDAPropertyGroup* UDAExtensionData::ItemAt(std::size_t index) const {
  static_cast<void>(AssertOption::IsAssertEnabled());
  if (index >= m_list->size()) throw std::out_of_range("invalid vector<T> subscript");
  return (*m_list)[index];
}

std::size_t UDAExtensionData::ItemCount() const { return m_list->size(); }

UTF8String UDAExtensionData::GetExtensionDataTypeId() const { return kExtensionDataTypeId; }

void UDAExtensionData::Load(const UTF8String& data) { detail::LoadRecord(*this, data); }
void UDAExtensionData::Save(UTF8String& data) const { detail::SaveRecord(*this, data); }

template <class Archive>
void UDAExtensionData::save(Archive& archive, unsigned int /*version*/) const {
  const Vector<UDAPropertyGroup*>* const list = m_list;
  archive << list;
}

template <class Archive>
void UDAExtensionData::load(Archive& archive, unsigned int /*version*/) {
  // Allocated first, so that the record owns a list whatever fails from here on.
  auto fallback = std::make_unique<Vector<UDAPropertyGroup*>>();
  DeleteGroups();
  delete m_list;
  m_list = nullptr;
  Vector<UDAPropertyGroup*>* loaded = nullptr;
  try {
    archive >> loaded;
  } catch (...) {
    // The archive leaves the slot null or holding a list of null entries and complete groups.
    m_list = loaded ? loaded : fallback.release();
    throw;
  }
  // A null list pointer reads as an empty list.
  m_list = loaded ? loaded : fallback.release();
}

STEPEXT_INSTANTIATE_ARCHIVE_MEMBERS(UDAExtensionData);

}  // namespace STEPExtensionData
}  // namespace VKR
