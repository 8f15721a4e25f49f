// What the archive layer must know before the first record is read or written: the pointer
// readers and writers of the six exported item classes (which register their export keys),
// and the classes each kind of pointer may name in a data string.

#include <boost/archive/detail/register_archive.hpp>

#include "frame/Archive.hpp"
#include "frame/PointerTargets.hpp"
#include "validation/ValidationSerialization.hpp"

#define STEPEXT_EXPORT_ITEM(Class)                                                   \
  template struct boost::archive::detail::ptr_serialization_support<                 \
      VKR::STEPExtensionData::detail::ArchiveWriter, VKR::STEPExtensionData::Class>; \
  template struct boost::archive::detail::ptr_serialization_support<                 \
      VKR::STEPExtensionData::detail::ArchiveReader, VKR::STEPExtensionData::Class>

STEPEXT_EXPORT_ITEM(CurveGeomValidationProperties);
STEPEXT_EXPORT_ITEM(SurfaceGeomValidationProperties);
STEPEXT_EXPORT_ITEM(SolidGeomValidationProperties);
STEPEXT_EXPORT_ITEM(PointGeomValidationProperties);
STEPEXT_EXPORT_ITEM(BoundingBoxValidationProperties);
STEPEXT_EXPORT_ITEM(AssemblyValidationProperties);

namespace VKR {
namespace STEPExtensionData {
namespace detail {
namespace {

struct ItemPointerTargets {
  ItemPointerTargets() {
    PointerTargets::Allow<ValidationProperties, CurveGeomValidationProperties>();
    PointerTargets::Allow<ValidationProperties, SurfaceGeomValidationProperties>();
    PointerTargets::Allow<ValidationProperties, SolidGeomValidationProperties>();
    PointerTargets::Allow<ValidationProperties, PointGeomValidationProperties>();
    PointerTargets::Allow<ValidationProperties, BoundingBoxValidationProperties>();
    PointerTargets::Allow<ValidationProperties, AssemblyValidationProperties>();
  }
};
const ItemPointerTargets g_itemPointerTargets;

}  // namespace
}  // namespace detail
}  // namespace STEPExtensionData
}  // namespace VKR
