#include "ShapeProperties.hpp"

#include <BRepBndLib.hxx>
#include <BRepGProp.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Vertex.hxx>

#include <cmath>

namespace VKR {
namespace STEPExtensionData {
namespace STEP {
namespace detail {
namespace {

enum class Kind { kVolume, kArea, kLength };

void Add(const TopoDS_Shape& shape, Kind kind, GProp_GProps& props) {
  switch (kind) {
    case Kind::kVolume:
      BRepGProp::VolumeProperties(shape, props);
      break;
    case Kind::kArea:
      BRepGProp::SurfaceProperties(shape, props);
      break;
    case Kind::kLength:
      BRepGProp::LinearProperties(shape, props);
      break;
  }
}

// Adds each sub-shape on its own: GProp_GProps::Add weights each centre by its mass.
std::optional<Measured> Sum(const TopoDS_Shape& shape, TopAbs_ShapeEnum type, TopAbs_ShapeEnum avoid,
                            Kind kind) {
  GProp_GProps total;
  bool any = false;
  for (TopExp_Explorer it(shape, type, avoid); it.More(); it.Next()) {
    GProp_GProps one;
    Add(it.Current(), kind, one);
    total.Add(one);
    any = true;
  }
  if (!any) return std::nullopt;
  const gp_Pnt centre = total.CentreOfMass();
  return Measured{total.Mass(), Position(centre.X(), centre.Y(), centre.Z())};
}

std::optional<Measured> Nth(const TopoDS_Shape& shape, std::size_t index, Kind kind) {
  std::size_t at = 0;
  for (TopExp_Explorer it(shape, TopAbs_SOLID); it.More(); it.Next(), ++at) {
    if (at != index) continue;
    GProp_GProps props;
    Add(it.Current(), kind, props);
    const gp_Pnt centre = props.CentreOfMass();
    return Measured{props.Mass(), Position(centre.X(), centre.Y(), centre.Z())};
  }
  return std::nullopt;
}

}  // namespace

std::optional<Measured> SolidVolume(const TopoDS_Shape& shape) {
  return Sum(shape, TopAbs_SOLID, TopAbs_SHAPE, Kind::kVolume);
}

std::optional<Measured> SolidArea(const TopoDS_Shape& shape) {
  return Sum(shape, TopAbs_SOLID, TopAbs_SHAPE, Kind::kArea);
}

std::optional<Measured> OneSolidVolume(const TopoDS_Shape& shape, std::size_t index) {
  return Nth(shape, index, Kind::kVolume);
}

std::optional<Measured> OneSolidArea(const TopoDS_Shape& shape, std::size_t index) {
  return Nth(shape, index, Kind::kArea);
}

std::size_t SolidCount(const TopoDS_Shape& shape) {
  std::size_t count = 0;
  for (TopExp_Explorer it(shape, TopAbs_SOLID); it.More(); it.Next()) ++count;
  return count;
}

std::optional<Measured> IndependentFaces(const TopoDS_Shape& shape) {
  return Sum(shape, TopAbs_FACE, TopAbs_SOLID, Kind::kArea);
}

std::optional<Measured> IndependentEdges(const TopoDS_Shape& shape) {
  return Sum(shape, TopAbs_EDGE, TopAbs_FACE, Kind::kLength);
}

std::optional<std::pair<std::size_t, Position>> IndependentVertices(const TopoDS_Shape& shape) {
  std::size_t count = 0;
  double x = 0, y = 0, z = 0;
  for (TopExp_Explorer it(shape, TopAbs_VERTEX, TopAbs_EDGE); it.More(); it.Next()) {
    const gp_Pnt point = BRep_Tool::Pnt(TopoDS::Vertex(it.Current()));
    x += point.X();
    y += point.Y();
    z += point.Z();
    ++count;
  }
  if (count == 0) return std::nullopt;
  const double n = static_cast<double>(count);
  return std::make_pair(count, Position(x / n, y / n, z / n));
}

std::optional<BoundingBox> ExactBox(const TopoDS_Shape& shape) {
  Bnd_Box box;
  bool solids = false;
  for (TopExp_Explorer it(shape, TopAbs_SOLID); it.More(); it.Next()) {
    BRepBndLib::AddOptimal(it.Current(), box, false, false);
    solids = true;
  }
  if (!solids) BRepBndLib::AddOptimal(shape, box, false, false);
  if (box.IsVoid() || box.IsOpen()) return std::nullopt;
  // AddOptimal leaves no gap without tolerances; the corners are those of the geometry.
  box.SetGap(0);
  double x0 = 0, y0 = 0, z0 = 0, x1 = 0, y1 = 0, z1 = 0;
  box.Get(x0, y0, z0, x1, y1, z1);
  if (!std::isfinite(x0) || !std::isfinite(x1)) return std::nullopt;
  return BoundingBox(Position(x0, y0, z0), Position(x1, y1, z1));
}

}  // namespace detail
}  // namespace STEP
}  // namespace STEPExtensionData
}  // namespace VKR
