#pragma once
// Global properties of shapes as the validation items describe them, in the shapes' own unit.

#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <NCollection_DataMap.hxx>
#include <TopTools_OrientedShapeMapHasher.hxx>
#include <TopoDS_Shape.hxx>

#include <cstddef>
#include <optional>
#include <utility>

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

// Measures shapes, each solid's volume, area and box once: a part's shape and its shape aspects
// name the same solids, and the box of a solid costs more than the rest together.
class Measurer {
public:
  // The solids of a shape, taken together; nothing when it has none.
  std::optional<Measured> SolidVolume(const TopoDS_Shape& shape);
  // The area of the faces of the solids (the surface that bounds them).
  std::optional<Measured> SolidArea(const TopoDS_Shape& shape);
  // The i-th solid alone (0-based, in the order of a TopExp_Explorer); nothing when absent.
  std::optional<Measured> OneSolidVolume(const TopoDS_Shape& shape, std::size_t index);
  std::optional<Measured> OneSolidArea(const TopoDS_Shape& shape, std::size_t index);
  static std::size_t SolidCount(const TopoDS_Shape& shape);
  // Faces outside solids, edges outside faces.
  static std::optional<Measured> IndependentFaces(const TopoDS_Shape& shape);
  static std::optional<Measured> IndependentEdges(const TopoDS_Shape& shape);
  // The number of vertices outside edges and their mean; nothing when there is none.
  static std::optional<std::pair<std::size_t, Position>> IndependentVertices(const TopoDS_Shape& shape);
  // The exact box of the solids where there are any, of the whole shape otherwise, from the
  // geometry itself (no triangulation, no tolerance added); nothing for a shape without extent.
  std::optional<BoundingBox> ExactBox(const TopoDS_Shape& shape);

private:
  const GProp_GProps& Of(const TopoDS_Shape& solid, bool volume);

  // By solid as placed, orientation included.
  NCollection_DataMap<TopoDS_Shape, GProp_GProps, TopTools_OrientedShapeMapHasher> m_volumes;
  NCollection_DataMap<TopoDS_Shape, GProp_GProps, TopTools_OrientedShapeMapHasher> m_areas;
  NCollection_DataMap<TopoDS_Shape, Bnd_Box, TopTools_OrientedShapeMapHasher> m_boxes;
};

}  // namespace detail
}  // namespace STEP
}  // namespace STEPExtensionData
}  // namespace VKR
