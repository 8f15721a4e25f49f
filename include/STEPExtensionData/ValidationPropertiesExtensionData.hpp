#pragma once
// The record of an object's geometric validation properties: an ordered list of items.

#include <cstddef>

#include "STEPExtensionData/ArchiveAccess.hpp"
#include "STEPExtensionData/BaseExtensionData.hpp"
#include "STEPExtensionData/Export.hpp"
#include "STEPExtensionData/ValidationProperties.hpp"
#include "STEPExtensionData/Vector.hpp"

namespace VKR {
namespace STEPExtensionData {

class STEPEXT_EXPORT ValidationPropertiesExtensionData : public BaseExtensionData {
public:
  static const UTF8String kExtensionDataTypeId;  // "EF759BB1-C155-4692-B366-29F387356E74"

  ValidationPropertiesExtensionData();
  ~ValidationPropertiesExtensionData() override;

  // Takes ownership of the item; a null pointer is kept as a null entry.
  void AddValidationProperties(ValidationProperties* item);
  // Deletes every item and empties the list.
  void ClearValidationProperties();
  std::size_t Size() const;
  // The entry at index, or null for a null entry or an index out of range.
  const ValidationProperties* ValidationPropertiesAt(std::size_t index) const;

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
