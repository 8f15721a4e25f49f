#pragma once
// Recomputes the validation properties of an ISO 10303-21 (STEP) file from its geometry, so that
// the stored values can be checked against the shapes a receiving system imports.
//
// The geometry is transferred by Open CASCADE Technology's STEP translator with its assembly
// structure. Every target the reader returns is matched to the shapes it stands for: a product
// definition (or its shape) to the product's shape, an instance's shape to the placed
// component, a shape aspect to the representation items that identify or represent it. Lengths
// of computed items are in millimetres (kUnitMillimeter), whatever the file's unit is.
//
// Like the reader, nothing here prints. Both functions throw ReadError for a file that cannot
// be read (including one whose geometry the translator refuses) and std::bad_alloc when memory
// runs out. They may be called from several threads; the transfers run one at a time, as OCCT's
// translator keeps its settings in static tables.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "STEPExtensionData/STEP/StepReader.hpp"
#include "STEPExtensionData/STEP/VerifyExport.hpp"
#include "STEPExtensionData/ValidationPropertiesExtensionData.hpp"

namespace VKR {
namespace STEPExtensionData {
namespace STEP {

// A stored value that could not be recomputed. property is the item field's name ("volume",
// "centroid", "boundingBox", "numberOfChildren", ...).
struct NotRecomputed {
  std::size_t item = 0;  // index of the item in the stored record
  std::string property;
  std::string reason;    // one line
};

// The computed counterpart of one stored target.
struct RecomputedTarget {
  long entity = 0;
  // Null where the target has no validation record. Otherwise the stored record's items in the
  // same order and of the same classes, with every field the stored item sets computed, except
  // those listed in notRecomputed, which keep the values of a new item.
  std::unique_ptr<ValidationPropertiesExtensionData> computed;
  std::vector<NotRecomputed> notRecomputed;
};

struct VerifyResult {
  ReadResult stored;                       // as ReadFile gives it
  std::vector<RecomputedTarget> computed;  // one per stored target, in the same order
  std::vector<Diagnostic> diagnostics;     // about the transfer of the geometry
};

STEPVERIFY_EXPORT VerifyResult RecomputeFile(const std::string& path);

// Computed records of every product definition shape of a product that has geometry: for a
// part, a solid item (volume, surface area, centroid) where it has solids, an independent
// surface, curve and point item where it has faces, edges or vertices outside solids, faces and
// edges, and the bounding box; for an assembly, an assembly item (number of children, notional
// solids centroid). Targets are in the same form as ReadFile's, by increasing instance number,
// with no attributes; schema is the file's.
STEPVERIFY_EXPORT ReadResult ComputeFile(const std::string& path);

}  // namespace STEP
}  // namespace STEPExtensionData
}  // namespace VKR
