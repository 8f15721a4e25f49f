// Registers every item class of the list before the first record is read or written.

#include "validation/ItemRegistration.hpp"

#include "validation/ItemClasses.hpp"
#include "validation/ValidationSerialization.hpp"

namespace VKR {
namespace STEPExtensionData {
namespace detail {
namespace {

struct LibraryItems {
  LibraryItems() {
#define STEPEXT_REGISTER_ITEM(Class) RegisterValidationItem<Class>();
    STEPEXT_VALIDATION_ITEM_CLASSES(STEPEXT_REGISTER_ITEM)
#undef STEPEXT_REGISTER_ITEM
  }
};
const LibraryItems g_libraryItems;

}  // namespace
}  // namespace detail
}  // namespace STEPExtensionData
}  // namespace VKR
