#pragma once
// Reads every value a loaded record holds, so that the sanitizers see any broken object.

#include <cstddef>

#include "ItemFields.hpp"
#include "STEPExtensionData/UDAExtensionData.hpp"
#include "STEPExtensionData/ValidationPropertiesExtensionData.hpp"

namespace stepext_test {

// Every field of every item, read through the item field table.
inline void Exercise(const VKR::STEPExtensionData::ValidationPropertiesExtensionData& record) {
  namespace fields = VKR::STEPExtensionData::fields;
  for (std::size_t i = 0; i <= record.Size(); ++i) {
    const VKR::STEPExtensionData::ValidationProperties* item = record.ValidationPropertiesAt(i);
    if (item == nullptr) continue;
    const fields::ItemClass* entry = fields::ClassOf(*item);
    if (entry == nullptr) continue;
    for (const fields::Field& field : entry->fields) static_cast<void>(field.Get(*item));
  }
}

inline void Exercise(const VKR::STEPExtensionData::UDAExtensionData& record) {
  using namespace VKR;
  using namespace VKR::STEPExtensionData;
  for (std::size_t i = 0; i < record.ItemCount(); ++i) {
    const UDAPropertyGroup* group = record.ItemAt(i);
    if (group == nullptr) continue;
    const UDAPropertyGroup copy(*group);
    static_cast<void>(copy.Name());
    for (std::size_t k = 0; k < copy.ItemCount(); ++k) {
      UserAttribute attribute = copy.ItemAt(k);
      UTF16String s;
      int n = 0;
      double d = 0;
      bool b = false;
      static_cast<void>(attribute.ValueName());
      static_cast<void>(attribute.IsString(s));
      static_cast<void>(attribute.IsInt(n));
      static_cast<void>(attribute.IsDouble(d));
      static_cast<void>(attribute.IsBool(b));
    }
  }
}

}  // namespace stepext_test
