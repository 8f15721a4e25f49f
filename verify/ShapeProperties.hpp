#pragma once
// Global properties of shapes as the validation items describe them, in the shapes' own unit.

#include <TopoDS_Shape.hxx>

#include <cstddef>
#include <optional>

#include "STEPExtensionData/BoundingBox.hpp"
#include "vkr_api/Geometry.hpp"

namespace VKR {
namespace STEPExtensionData {
namespace STEP {
namespace detail {

struct Measured {
  double mass = 0;  // volume, area or length
  Position centre;
};

// The solids of a shape, taken together; nothing when it has none.
std::optional<Measured> SolidVolume(const TopoDS_Shape& shape);
// The area of the faces of the solids (the surface that bounds them).
std::optional<Measured> SolidArea(const TopoDS_Shape& shape);
// The i-th solid alone (0-based, in the order of a TopExp_Explorer); nothing when absent.
std::optional<Measured> OneSolidVolume(const TopoDS_Shape& shape, std::size_t index);
std::optional<Measured> OneSolidArea(const TopoDS_Shape& shape, std::size_t index);
std::size_t SolidCount(const TopoDS_Shape& shape);
// Faces outside solids, edges outside faces, vertices outside edges.
std::optional<Measured> IndependentFaces(const TopoDS_Shape& shape);
std::optional<Measured> IndependentEdges(const TopoDS_Shape& shape);
// The number of vertices outside edges and their mean; nothing when there is none.
std::optional<std::pair<std::size_t, Position>> IndependentVertices(const TopoDS_Shape& shape);
// The exact box of the solids where there are any, of the whole shape otherwise, from the
// geometry itself (no triangulation, no tolerance added); nothing for a shape without extent.
std::optional<BoundingBox> ExactBox(const TopoDS_Shape& shape);

}  // namespace detail
}  // namespace STEP
}  // namespace STEPExtensionData
}  // namespace VKR
