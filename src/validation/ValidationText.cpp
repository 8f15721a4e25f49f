#include "validation/ValidationText.hpp"

#include <cstdint>
#include <typeinfo>
#include <vector>

#include "frame/TextWriter.hpp"

namespace VKR {
namespace STEPExtensionData {
namespace detail {

namespace {

// The classes of a validation record's text. Their ids in the text follow from the order in
// which the text first meets them.
enum Class : std::size_t {
  kRecord,
  kList,
  kListBase,
  kItem,
  kGeom,
  kBounded,
  kCurve,
  kSurface,
  kSolid,
  kPoint,
  kBoxItem,
  kAssembly,
  kPosition,
  kBox,
  kClassCount
};

const std::vector<TextWriter::ClassTraits>& Traits() {
  static const std::vector<TextWriter::ClassTraits> traits = [] {
    std::vector<TextWriter::ClassTraits> table(kClassCount, {false, nullptr});
    table[kList].tracked = true;
    table[kItem].tracked = true;  // a base part of every item, with an object id each
    table[kCurve].key = "STEPExtensionData::CurveGeomValidationProperties";
    table[kSurface].key = "STEPExtensionData::SurfaceGeomValidationProperties";
    table[kSolid].key = "STEPExtensionData::SolidGeomValidationProperties";
    table[kPoint].key = "STEPExtensionData::PointGeomValidationProperties";
    table[kBoxItem].key = "STEPExtensionData::BoundingBoxValidationProperties";
    table[kAssembly].key = "STEPExtensionData::AssemblyValidationProperties";
    return table;
  }();
  return traits;
}

class Writer {
public:
  explicit Writer(std::string& out) : m_text(out, Traits()) {}

  void Record(const ValidationPropertiesExtensionData& record) {
    m_text.Object(kRecord);
    m_text.Pointer(kList, kList);
    m_text.Object(kListBase);
    m_text.Unsigned(record.Size());
    m_text.Unsigned(0);  // the item version
    for (const ValidationProperties* item : record) {
      if (item == nullptr) {
        m_text.NullPointer(kItem);
        continue;
      }
      const std::type_info& type = typeid(*item);
      if (type == typeid(CurveGeomValidationProperties)) {
        m_text.Pointer(kItem, kCurve);
        Curve(static_cast<const CurveGeomValidationProperties&>(*item));
      } else if (type == typeid(SurfaceGeomValidationProperties)) {
        m_text.Pointer(kItem, kSurface);
        Surface(static_cast<const SurfaceGeomValidationProperties&>(*item));
      } else if (type == typeid(SolidGeomValidationProperties)) {
        m_text.Pointer(kItem, kSolid);
        Solid(static_cast<const SolidGeomValidationProperties&>(*item));
      } else if (type == typeid(PointGeomValidationProperties)) {
        m_text.Pointer(kItem, kPoint);
        Point(static_cast<const PointGeomValidationProperties&>(*item));
      } else if (type == typeid(BoundingBoxValidationProperties)) {
        m_text.Pointer(kItem, kBoxItem);
        BoxItem(static_cast<const BoundingBoxValidationProperties&>(*item));
      } else if (type == typeid(AssemblyValidationProperties)) {
        m_text.Pointer(kItem, kAssembly);
        Assembly(static_cast<const AssemblyValidationProperties&>(*item));
      } else {
        throw UnknownClass();
      }
    }
  }

  struct UnknownClass {};

private:
  void PositionValue(const VKR::Position& point) {
    m_text.Object(kPosition);
    m_text.Double(point.X());
    m_text.Double(point.Y());
    m_text.Double(point.Z());
  }

  // An optional value: its flag, then the value when it is specified.
  void OptionalPoint(IsValueSpecifiedEnum state, const VKR::Position& point) {
    const bool specified = state == kValueSpecified;
    m_text.Bool(specified);
    if (specified) PositionValue(point);
  }
  void OptionalDouble(IsValueSpecifiedEnum state, double value) {
    const bool specified = state == kValueSpecified;
    m_text.Bool(specified);
    if (specified) m_text.Double(value);
  }

  // Each base part comes as an object of its own class, before the class's own values.
  void Geom(const GeomValidationProperties& item) {
    m_text.Object(kGeom);
    m_text.Object(kItem);
    m_text.Int(static_cast<std::int32_t>(item.LengthUnit()));
  }
  void Bounded(const BoundedGeomValidationProperties& item) {
    m_text.Object(kBounded);
    Geom(item);
    VKR::Position centroid;
    const IsValueSpecifiedEnum state = item.Centroid(centroid);
    OptionalPoint(state, centroid);
    m_text.Bool(item.IndependentGeometry());
  }
  void Curve(const CurveGeomValidationProperties& item) {
    Bounded(item);
    double length = 0;
    const IsValueSpecifiedEnum state = item.Length(length);
    OptionalDouble(state, length);
  }
  void SurfaceValues(const SurfaceGeomValidationProperties& item) {
    Bounded(item);
    double area = 0;
    const IsValueSpecifiedEnum state = item.SurfaceArea(area);
    OptionalDouble(state, area);
  }
  void Surface(const SurfaceGeomValidationProperties& item) { SurfaceValues(item); }
  void Solid(const SolidGeomValidationProperties& item) {
    m_text.Object(kSurface);
    SurfaceValues(item);
    double volume = 0;
    IsValueSpecifiedEnum state = item.Volume(volume);
    OptionalDouble(state, volume);
    double wetted = 0;
    state = item.WettedArea(wetted);
    OptionalDouble(state, wetted);
  }
  void Point(const PointGeomValidationProperties& item) {
    Geom(item);
    m_text.Unsigned(item.NumberOfPoints());
    VKR::Position centroid;
    const IsValueSpecifiedEnum state = item.Centroid(centroid);
    OptionalPoint(state, centroid);
  }
  void BoxItem(const BoundingBoxValidationProperties& item) {
    Geom(item);
    const BoundingBox box = item.BoundingBox();
    m_text.Object(kBox);
    PositionValue(box.MinPoint());
    PositionValue(box.MaxPoint());
  }
  void Assembly(const AssemblyValidationProperties& item) {
    Geom(item);
    m_text.Int(item.NumberOfChildren());
    VKR::Position centroid;
    const IsValueSpecifiedEnum state = item.NotionalSolidsCentroid(centroid);
    OptionalPoint(state, centroid);
  }

  TextWriter m_text;
};

}  // namespace

bool WriteValidationText(const ValidationPropertiesExtensionData& record, std::string& out) {
  try {
    Writer writer(out);
    writer.Record(record);
  } catch (const Writer::UnknownClass&) {
    return false;
  }
  return true;
}

}  // namespace detail
}  // namespace STEPExtensionData
}  // namespace VKR
