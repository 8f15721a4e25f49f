#include "validation/ValidationText.hpp"

#include <boost/archive/archive_exception.hpp>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <typeinfo>
#include <vector>

#include "frame/TextReader.hpp"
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

class Reader {
public:
  Reader(const char* text, std::size_t size) : m_text(text, size, Traits()) {}

  bool Record(ValidationPropertiesExtensionData& record) {
    std::size_t cls = 0;
    bool isNull = false;
    std::uint64_t count = 0;
    std::uint64_t itemVersion = 0;
    if (!m_text.Header() || !m_text.Object(kRecord) || !m_text.Pointer(kList, {kList}, cls, isNull) ||
        isNull || !m_text.Object(kListBase) || !m_text.Count(count) ||
        !m_text.Unsigned(itemVersion) || itemVersion != 0) {
      return false;
    }
    static const std::vector<std::size_t> kItems = {kCurve, kSurface, kSolid,
                                                    kPoint, kBoxItem, kAssembly};
    for (std::uint64_t i = 0; i < count; ++i) {
      if (!m_text.Pointer(kItem, kItems, cls, isNull)) return false;
      if (isNull) {
        record.AddValidationProperties(std::unique_ptr<ValidationProperties>());
        continue;
      }
      std::unique_ptr<ValidationProperties> item;
      bool read = false;
      switch (cls) {
        case kCurve: {
          auto made = std::make_unique<CurveGeomValidationProperties>();
          read = Curve(*made);
          item = std::move(made);
          break;
        }
        case kSurface: {
          auto made = std::make_unique<SurfaceGeomValidationProperties>();
          read = SurfaceValues(*made);
          item = std::move(made);
          break;
        }
        case kSolid: {
          auto made = std::make_unique<SolidGeomValidationProperties>();
          read = Solid(*made);
          item = std::move(made);
          break;
        }
        case kPoint: {
          auto made = std::make_unique<PointGeomValidationProperties>();
          read = Point(*made);
          item = std::move(made);
          break;
        }
        case kBoxItem: {
          auto made = std::make_unique<BoundingBoxValidationProperties>();
          read = BoxItem(*made);
          item = std::move(made);
          break;
        }
        default: {
          auto made = std::make_unique<AssemblyValidationProperties>();
          read = Assembly(*made);
          item = std::move(made);
          break;
        }
      }
      if (!read) return false;
      record.AddValidationProperties(std::move(item));
    }
    return true;
  }

private:
  bool PositionValue(VKR::Position& point) {
    double x = 0;
    double y = 0;
    double z = 0;
    if (!m_text.Object(kPosition) || !m_text.Double(x) || !m_text.Double(y) || !m_text.Double(z))
      return false;
    point.Set(x, y, z);
    return true;
  }
  // An optional value: its flag, then the value when it is specified.
  template <class Set>
  bool OptionalPoint(Set set) {
    bool specified = false;
    if (!m_text.Bool(specified)) return false;
    if (!specified) return true;
    VKR::Position point;
    if (!PositionValue(point)) return false;
    set(point);
    return true;
  }
  template <class Set>
  bool OptionalDouble(Set set) {
    bool specified = false;
    if (!m_text.Bool(specified)) return false;
    if (!specified) return true;
    double value = 0;
    if (!m_text.Double(value)) return false;
    set(value);
    return true;
  }

  // Each class's part, once read, passes the host's assertion point, as the archive's loaders do.
  static bool Asserted() {
    static_cast<void>(AssertOption::IsAssertEnabled());
    return true;
  }

  bool Geom(GeomValidationProperties& item) {
    std::int64_t unit = 0;
    if (!m_text.Object(kGeom) || !m_text.Object(kItem) || !m_text.Int(unit) ||
        unit < INT32_MIN || unit > INT32_MAX)
      return false;
    Asserted();
    item.SetLengthUnit(static_cast<UnitTypeEnum>(static_cast<std::int32_t>(unit)));
    return true;
  }
  bool Bounded(BoundedGeomValidationProperties& item) {
    bool independent = false;
    if (!m_text.Object(kBounded) || !Geom(item) || !Asserted() ||
        !OptionalPoint([&item](const VKR::Position& point) { item.SetCentroid(point); }) ||
        !m_text.Bool(independent))
      return false;
    item.SetIndependentGeometry(independent);
    return true;
  }
  bool Curve(CurveGeomValidationProperties& item) {
    return Bounded(item) && Asserted() &&
           OptionalDouble([&item](double value) { item.SetLength(value); });
  }
  bool SurfaceValues(SurfaceGeomValidationProperties& item) {
    return Bounded(item) && Asserted() &&
           OptionalDouble([&item](double value) { item.SetSurfaceArea(value); });
  }
  bool Solid(SolidGeomValidationProperties& item) {
    return m_text.Object(kSurface) && SurfaceValues(item) && Asserted() &&
           OptionalDouble([&item](double value) { item.SetVolume(value); }) &&
           OptionalDouble([&item](double value) { item.SetWettedArea(value); });
  }
  bool Point(PointGeomValidationProperties& item) {
    std::uint64_t count = 0;
    if (!Geom(item) || !Asserted() || !m_text.Unsigned(count)) return false;
    item.SetNumberOfPoints(count);
    return OptionalPoint([&item](const VKR::Position& point) { item.SetCentroid(point); });
  }
  bool BoxItem(BoundingBoxValidationProperties& item) {
    VKR::Position min;
    VKR::Position max;
    if (!Geom(item) || !m_text.Object(kBox) || !PositionValue(min) || !PositionValue(max))
      return false;
    item.SetBoundingBox(BoundingBox(min, max));
    return true;
  }
  bool Assembly(AssemblyValidationProperties& item) {
    std::int64_t children = 0;
    if (!Geom(item) || !Asserted() || !m_text.Int(children) || children < INT32_MIN ||
        children > INT32_MAX)
      return false;
    item.SetNumberOfChildren(static_cast<int>(children));
    return OptionalPoint(
        [&item](const VKR::Position& point) { item.SetNotionalSolidsCentroid(point); });
  }

  TextReader m_text;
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

namespace VKR {
namespace STEPExtensionData {
namespace detail {

bool ReadValidationText(const char* text, std::size_t size,
                        ValidationPropertiesExtensionData& record) {
  Reader reader(text, size);
  if (!reader.Record(record)) return false;
  // Taken only when the record writes back to exactly this text: then the archive-based reader,
  // for which the writer's bytes are Boost's own, reads the same values from it.
  std::string again;
  try {
    if (!WriteValidationText(record, again)) return false;
  } catch (const boost::archive::archive_exception&) {
    return false;  // a value no text can hold, such as an infinity spelled out
  }
  return again.size() == size && std::memcmp(again.data(), text, size) == 0;
}

}  // namespace detail
}  // namespace STEPExtensionData
}  // namespace VKR
