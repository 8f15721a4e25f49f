#pragma once
// The record of user-defined attributes: an ordered list of attribute groups.

#include <cstddef>

#include "STEPExtensionData/ArchiveAccess.hpp"
#include "STEPExtensionData/BaseExtensionData.hpp"
#include "STEPExtensionData/Export.hpp"
#include "STEPExtensionData/UserAttributes.hpp"
#include "STEPExtensionData/Vector.hpp"

namespace VKR {
namespace STEPExtensionData {

class STEPEXT_EXPORT UDAExtensionData : public BaseExtensionData {
public:
  static const UTF8String kExtensionDataTypeId;  // "F6F624B3-49A0-4D33-8D76-0982EF29EDC3"

  UDAExtensionData();
  ~UDAExtensionData() override;

  // Takes ownership of the group; a null pointer is kept as a null entry.
  void AddItem(UDAPropertyGroup* group);
  // The stored pointer itself; throws std::out_of_range past the end.
  UDAPropertyGroup* ItemAt(std::size_t index) const;
  std::size_t ItemCount() const;

  UTF8String GetExtensionDataTypeId() const override;

protected:
  // A failed load leaves a usable record whose entries are null or complete groups.
  void Load(const UTF8String& data) override;
  void Save(UTF8String& data) const override;

private:
  STEPEXT_ARCHIVE_MEMBERS;
  void DeleteGroups();

  Vector<UDAPropertyGroup*>* m_list;
};

}  // namespace STEPExtensionData
}  // namespace VKR
