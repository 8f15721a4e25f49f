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

Measured ToMeasured(const GProp_GProps& props) {
  const gp_Pnt centre = props.CentreOfMass();
  return Measured{props.Mass(), Position(centre.X(), centre.Y(), centre.Z())};
}

// Sums each sub-shape on its own: GProp_GProps::Add weights each centre by its mass.
template <class Measure>
std::optional<Measured> Sum(const TopoDS_Shape& shape, TopAbs_ShapeEnum type, TopAbs_ShapeEnum avoid,
                            Measure measure) {
  GProp_GProps total;
  bool any = false;
  for (TopExp_Explorer it(shape, type, avoid); it.More(); it.Next()) {
    total.Add(measure(it.Current()));
    any = true;
  }
  if (!any) return std::nullopt;
  return ToMeasured(total);
}

GProp_GProps Area(const TopoDS_Shape& shape) {
  GProp_GProps props;
  BRepGProp::SurfaceProperties(shape, props);
  return props;
}

GProp_GProps Length(const TopoDS_Shape& shape) {
  GProp_GProps props;
  BRepGProp::LinearProperties(shape, props);
  return props;
}

}  // namespace

const GProp_GProps& Measurer::Of(const TopoDS_Shape& solid, bool volume) {
  auto& cache = volume ? m_volumes : m_areas;
  if (const GProp_GProps* known = cache.Seek(solid)) return *known;
  GProp_GProps props;
  if (volume) BRepGProp::VolumeProperties(solid, props);
  else BRepGProp::SurfaceProperties(solid, props);
  return *cache.Bound(solid, props);
}

std::optional<Measured> Measurer::SolidVolume(const TopoDS_Shape& shape) {
  return Sum(shape, TopAbs_SOLID, TopAbs_SHAPE, [this](const TopoDS_Shape& solid) { return Of(solid, true); });
}

std::optional<Measured> Measurer::SolidArea(const TopoDS_Shape& shape) {
  return Sum(shape, TopAbs_SOLID, TopAbs_SHAPE, [this](const TopoDS_Shape& solid) { return Of(solid, false); });
}

std::optional<Measured> Measurer::OneSolidVolume(const TopoDS_Shape& shape, std::size_t index) {
  std::size_t at = 0;
  for (TopExp_Explorer it(shape, TopAbs_SOLID); it.More(); it.Next(), ++at) {
    if (at == index) return ToMeasured(Of(it.Current(), true));
  }
  return std::nullopt;
}

std::optional<Measured> Measurer::OneSolidArea(const TopoDS_Shape& shape, std::size_t index) {
  std::size_t at = 0;
  for (TopExp_Explorer it(shape, TopAbs_SOLID); it.More(); it.Next(), ++at) {
    if (at == index) return ToMeasured(Of(it.Current(), false));
  }
  return std::nullopt;
}

std::size_t Measurer::SolidCount(const TopoDS_Shape& shape) {
  std::size_t count = 0;
  for (TopExp_Explorer it(shape, TopAbs_SOLID); it.More(); it.Next()) ++count;
  return count;
}

std::optional<Measured> Measurer::IndependentFaces(const TopoDS_Shape& shape) {
  return Sum(shape, TopAbs_FACE, TopAbs_SOLID, Area);
}

std::optional<Measured> Measurer::IndependentEdges(const TopoDS_Shape& shape) {
  return Sum(shape, TopAbs_EDGE, TopAbs_FACE, Length);
}

std::optional<std::pair<std::size_t, Position>> Measurer::IndependentVertices(const TopoDS_Shape& shape) {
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

std::optional<BoundingBox> Measurer::ExactBox(const TopoDS_Shape& shape) {
  Bnd_Box box;
  bool solids = false;
  for (TopExp_Explorer it(shape, TopAbs_SOLID); it.More(); it.Next()) {
    const Bnd_Box* known = m_boxes.Seek(it.Current());
    if (known == nullptr) {
      Bnd_Box one;
      BRepBndLib::AddOptimal(it.Current(), one, false, false);
      known = m_boxes.Bound(it.Current(), one);
    }
    box.Add(*known);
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
