#include "Items.hpp"

#include "Text.hpp"

namespace extdata {

using namespace VKR::STEPExtensionData;
using VKR::IsValueSpecifiedEnum;
using VKR::kValueSpecified;
using VKR::Position;

namespace {

// The value of an optional getter, or std::monostate when it is not specified.
template <class Object, class Owner, class Value>
FieldValue Specified(const Object& item, IsValueSpecifiedEnum (Owner::*getter)(Value&) const) {
  Value value{};
  if ((item.*getter)(value) != kValueSpecified) return {};
  return value;
}

void ViewBounded(const BoundedGeomValidationProperties& item, ItemView& view) {
  view.fields.push_back({"centroid", "centroid", Measure::kDistance,
                         Specified(item, &BoundedGeomValidationProperties::Centroid)});
  view.fields.push_back(
      {"independentGeometry", "independent geometry", Measure::kExact, item.IndependentGeometry()});
}

void ViewSurface(const SurfaceGeomValidationProperties& item, ItemView& view) {
  view.fields.push_back({"surfaceArea", "surface area", Measure::kRelative,
                         Specified(item, &SurfaceGeomValidationProperties::SurfaceArea)});
}

}  // namespace

ItemView ViewOf(const ValidationProperties& item) {
  const auto* geom = dynamic_cast<const GeomValidationProperties*>(&item);
  if (geom == nullptr) throw InputError("an item of a class this tool does not know");
  ItemView view{nullptr, {}};
  view.fields.push_back(
      {"lengthUnit", "unit", Measure::kExact, static_cast<std::int64_t>(geom->LengthUnit())});
  if (const auto* curve = dynamic_cast<const CurveGeomValidationProperties*>(geom)) {
    view.className = "CurveGeomValidationProperties";
    ViewBounded(*curve, view);
    view.fields.push_back({"length", "length", Measure::kRelative,
                           Specified(*curve, &CurveGeomValidationProperties::Length)});
  } else if (const auto* solid = dynamic_cast<const SolidGeomValidationProperties*>(geom)) {
    view.className = "SolidGeomValidationProperties";
    ViewBounded(*solid, view);
    ViewSurface(*solid, view);
    view.fields.push_back({"volume", "volume", Measure::kRelative,
                           Specified(*solid, &SolidGeomValidationProperties::Volume)});
    view.fields.push_back({"wettedArea", "wetted area", Measure::kRelative,
                           Specified(*solid, &SolidGeomValidationProperties::WettedArea)});
  } else if (const auto* surface = dynamic_cast<const SurfaceGeomValidationProperties*>(geom)) {
    view.className = "SurfaceGeomValidationProperties";
    ViewBounded(*surface, view);
    ViewSurface(*surface, view);
  } else if (const auto* points = dynamic_cast<const PointGeomValidationProperties*>(geom)) {
    view.className = "PointGeomValidationProperties";
    view.fields.push_back(
        {"numberOfPoints", "number of points", Measure::kExact, points->NumberOfPoints()});
    view.fields.push_back({"centroid", "centroid", Measure::kDistance,
                           Specified(*points, &PointGeomValidationProperties::Centroid)});
  } else if (const auto* box = dynamic_cast<const BoundingBoxValidationProperties*>(geom)) {
    view.className = "BoundingBoxValidationProperties";
    const BoundingBox stored = box->BoundingBox();
    view.fields.push_back({"boundingBox", "bounding box", Measure::kBox,
                           BoxValue{stored.MinPoint(), stored.MaxPoint(), stored.IsValid()}});
  } else if (const auto* assembly = dynamic_cast<const AssemblyValidationProperties*>(geom)) {
    view.className = "AssemblyValidationProperties";
    view.fields.push_back({"numberOfChildren", "number of children", Measure::kExact,
                           static_cast<std::int64_t>(assembly->NumberOfChildren())});
    view.fields.push_back(
        {"notionalSolidsCentroid", "notional solids centroid", Measure::kDistance,
         Specified(*assembly, &AssemblyValidationProperties::NotionalSolidsCentroid)});
  } else {
    throw InputError("an item of a class this tool does not know");
  }
  return view;
}

Json FieldToJson(const FieldValue& value) {
  struct Visitor {
    Json operator()(std::monostate) const { return nullptr; }
    Json operator()(std::int64_t number) const { return number; }
    Json operator()(std::uint64_t number) const { return number; }
    Json operator()(bool flag) const { return flag; }
    Json operator()(double number) const { return number; }
    Json operator()(const Position& point) const { return PointToJson(point); }
    Json operator()(const BoxValue& box) const {
      Json json = Json::object();
      json["min"] = PointToJson(box.min);
      json["max"] = PointToJson(box.max);
      json["valid"] = box.valid;
      return json;
    }
  };
  return std::visit(Visitor{}, value);
}

namespace {

// An optional member; JSON null counts as left out.
const Json* OptionalValue(ObjectReader& reader, const char* name) {
  const Json* member = reader.Optional(name);
  return member == nullptr || member->is_null() ? nullptr : member;
}

void ReadBounded(ObjectReader& reader, BoundedGeomValidationProperties& item) {
  if (const Json* centroid = OptionalValue(reader, "centroid"))
    item.SetCentroid(AsPoint(*centroid, reader.PathOf("centroid")));
  if (const Json* flag = reader.Optional("independentGeometry"))
    item.SetIndependentGeometry(AsBool(*flag, reader.PathOf("independentGeometry")));
}

void ReadSurface(ObjectReader& reader, SurfaceGeomValidationProperties& item) {
  if (const Json* area = OptionalValue(reader, "surfaceArea"))
    item.SetSurfaceArea(AsDouble(*area, reader.PathOf("surfaceArea")));
}

BoundingBox ReadBox(const Json& json, const std::string& path) {
  ObjectReader reader(json, path);
  const BoundingBox box(AsPoint(reader.Required("min"), reader.PathOf("min")),
                        AsPoint(reader.Required("max"), reader.PathOf("max")));
  // Validity follows from the corners; a stated one that disagrees is a mistake in the source.
  if (const Json* valid = reader.Optional("valid")) {
    if (AsBool(*valid, reader.PathOf("valid")) != box.IsValid())
      throw InputError(reader.PathOf("valid") + ": the corners make " +
                       (box.IsValid() ? "a valid box" : "an invalid box"));
  }
  reader.Finish("a bounding box");
  return box;
}

}  // namespace

std::unique_ptr<ValidationProperties> ItemFromJson(const Json& json, const std::string& path) {
  ObjectReader reader(json, path);
  const std::string className = AsString(reader.Required("class"), reader.PathOf("class"));
  std::unique_ptr<ValidationProperties> item;
  GeomValidationProperties* geom = nullptr;
  if (className == "CurveGeomValidationProperties") {
    auto curve = std::make_unique<CurveGeomValidationProperties>();
    ReadBounded(reader, *curve);
    if (const Json* length = OptionalValue(reader, "length"))
      curve->SetLength(AsDouble(*length, reader.PathOf("length")));
    geom = curve.get();
    item = std::move(curve);
  } else if (className == "SurfaceGeomValidationProperties") {
    auto surface = std::make_unique<SurfaceGeomValidationProperties>();
    ReadBounded(reader, *surface);
    ReadSurface(reader, *surface);
    geom = surface.get();
    item = std::move(surface);
  } else if (className == "SolidGeomValidationProperties") {
    auto solid = std::make_unique<SolidGeomValidationProperties>();
    ReadBounded(reader, *solid);
    ReadSurface(reader, *solid);
    if (const Json* volume = OptionalValue(reader, "volume"))
      solid->SetVolume(AsDouble(*volume, reader.PathOf("volume")));
    if (const Json* wetted = OptionalValue(reader, "wettedArea"))
      solid->SetWettedArea(AsDouble(*wetted, reader.PathOf("wettedArea")));
    geom = solid.get();
    item = std::move(solid);
  } else if (className == "PointGeomValidationProperties") {
    auto points = std::make_unique<PointGeomValidationProperties>();
    if (const Json* count = reader.Optional("numberOfPoints"))
      points->SetNumberOfPoints(AsUint64(*count, reader.PathOf("numberOfPoints")));
    if (const Json* centroid = OptionalValue(reader, "centroid"))
      points->SetCentroid(AsPoint(*centroid, reader.PathOf("centroid")));
    geom = points.get();
    item = std::move(points);
  } else if (className == "BoundingBoxValidationProperties") {
    auto box = std::make_unique<BoundingBoxValidationProperties>();
    if (const Json* stored = reader.Optional("boundingBox"))
      box->SetBoundingBox(ReadBox(*stored, reader.PathOf("boundingBox")));
    geom = box.get();
    item = std::move(box);
  } else if (className == "AssemblyValidationProperties") {
    auto assembly = std::make_unique<AssemblyValidationProperties>();
    if (const Json* count = reader.Optional("numberOfChildren"))
      assembly->SetNumberOfChildren(AsInt32(*count, reader.PathOf("numberOfChildren")));
    if (const Json* centroid = OptionalValue(reader, "notionalSolidsCentroid"))
      assembly->SetNotionalSolidsCentroid(
          AsPoint(*centroid, reader.PathOf("notionalSolidsCentroid")));
    geom = assembly.get();
    item = std::move(assembly);
  } else {
    throw InputError(reader.PathOf("class") + ": unknown class " + Quote(className));
  }
  if (const Json* unit = reader.Optional("lengthUnit"))
    geom->SetLengthUnit(
        static_cast<VKR::UnitTypeEnum>(AsInt32(*unit, reader.PathOf("lengthUnit"))));
  reader.Finish("a " + className + " item");
  return item;
}

}  // namespace extdata
