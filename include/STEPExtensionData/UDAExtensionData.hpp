#pragma once
// The record of user-defined attributes: an ordered list of attribute groups.
//
// Init (from BaseExtensionData) throws boost::archive::archive_exception, declared in
// <boost/archive/archive_exception.hpp>, when the content's data string cannot be read; the
// record then stays usable, its entries null or complete groups.

#include <cstddef>
#include <memory>

#include "STEPExtensionData/ArchiveAccess.hpp"
#include "STEPExtensionData/BaseExtensionData.hpp"
#include "STEPExtensionData/EntryIterator.hpp"
#include "STEPExtensionData/Export.hpp"
#include "STEPExtensionData/UserAttributes.hpp"
#include "STEPExtensionData/Vector.hpp"

namespace VKR {
namespace STEPExtensionData {

class STEPEXT_EXPORT UDAExtensionData : public BaseExtensionData {
public:
  static const UTF8String kExtensionDataTypeId;  // "F6F624B3-49A0-4D33-8D76-0982EF29EDC3"

  using const_iterator = EntryIterator<UDAPropertyGroup*, UDAPropertyGroup*>;

  UDAExtensionData();
  ~UDAExtensionData() override;
  // The moved-from record is empty and usable. Construction allocates its new empty list and
  // may throw std::bad_alloc; assignment deletes the target's groups and never throws.
  UDAExtensionData(UDAExtensionData&& other);
  UDAExtensionData& operator=(UDAExtensionData&& other) noexcept;

  // Takes ownership of the group; a null pointer is kept as a null entry. If the group cannot
  // be added (std::bad_alloc), the list is unchanged and the raw pointer is still the caller's,
  // while a group passed as std::unique_ptr is deleted.
  void AddItem(UDAPropertyGroup* group);
  void AddItem(std::unique_ptr<UDAPropertyGroup> group);
  // The stored pointer itself; throws std::out_of_range past the end.
  UDAPropertyGroup* ItemAt(std::size_t index) const;
  std::size_t ItemCount() const;
  // Every entry in order, null entries included, as ItemAt gives them.
  const_iterator begin() const;
  const_iterator end() const;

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
