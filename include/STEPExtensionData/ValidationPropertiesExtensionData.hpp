#pragma once
// The record of an object's geometric validation properties: an ordered list of items.
//
// Init (from BaseExtensionData) throws boost::archive::archive_exception, declared in
// <boost/archive/archive_exception.hpp>, when the content's data string cannot be read; the
// record then stays usable, its entries null or complete items.

#include <cstddef>
#include <memory>

#include "STEPExtensionData/ArchiveAccess.hpp"
#include "STEPExtensionData/BaseExtensionData.hpp"
#include "STEPExtensionData/EntryIterator.hpp"
#include "STEPExtensionData/Export.hpp"
#include "STEPExtensionData/ValidationProperties.hpp"
#include "STEPExtensionData/Vector.hpp"

namespace VKR {
namespace STEPExtensionData {

class STEPEXT_EXPORT ValidationPropertiesExtensionData : public BaseExtensionData {
public:
  static const UTF8String kExtensionDataTypeId;  // "EF759BB1-C155-4692-B366-29F387356E74"

  using const_iterator = EntryIterator<ValidationProperties*, const ValidationProperties*>;

  ValidationPropertiesExtensionData();
  ~ValidationPropertiesExtensionData() override;
  // The moved-from record is empty and usable. Construction allocates its new empty list and
  // may throw std::bad_alloc; assignment deletes the target's items and never throws.
  ValidationPropertiesExtensionData(ValidationPropertiesExtensionData&& other);
  ValidationPropertiesExtensionData& operator=(ValidationPropertiesExtensionData&& other) noexcept;

  // Takes ownership of the item; a null pointer is kept as a null entry. If the item cannot be
  // added (std::bad_alloc), the list is unchanged and the raw pointer is still the caller's,
  // while an item passed as std::unique_ptr is deleted.
  void AddValidationProperties(ValidationProperties* item);
  void AddValidationProperties(std::unique_ptr<ValidationProperties> item);
  // Deletes every item and empties the list.
  void ClearValidationProperties();
  std::size_t Size() const;
  // The entry at index, or null for a null entry or an index out of range.
  const ValidationProperties* ValidationPropertiesAt(std::size_t index) const;
  // Every entry in order, null entries included, as ValidationPropertiesAt gives them.
  const_iterator begin() const;
  const_iterator end() const;

  void TransformBy(const Transf& transform) override;
  void SetLengthUnit(UnitTypeEnum unit) override;
  UTF8String GetExtensionDataTypeId() const override;

protected:
  // A failed load leaves a usable record whose entries are null or complete items.
  void Load(const UTF8String& data) override;
  void Save(UTF8String& data) const override;

private:
  STEPEXT_ARCHIVE_MEMBERS;
  Vector<ValidationProperties*>* m_list;
};

}  // namespace STEPExtensionData
}  // namespace VKR
