#include "PropertyMapper.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "RawModel.hpp"
#include "STEPExtensionData/UserAttributes.hpp"
#include "STEPExtensionData/ValidationProperties.hpp"

namespace VKR {
namespace STEPExtensionData {
namespace STEP {
namespace detail {
namespace {

std::string Lower(const std::string& text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && text[begin] == ' ') ++begin;
  while (end > begin && text[end - 1] == ' ') --end;
  std::string out = text.substr(begin, end - begin);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }
std::string Ref(long label) { return "#" + std::to_string(label); }

// What a value item of a validation property stands for.
enum class Slot {
  kNone,
  kVolume,
  kSurfaceArea,
  kWettedArea,
  kCentroid,
  kCurveLength,
  kCurveCentroid,
  kIndependentArea,
  kSurfaceCentroid,
  kPointCount,
  kPointCentroid,
  kBoxCorner,
  kChildren,
  kNotionalCentroid,
};

Slot SlotOfItemName(const std::string& name, bool assembly) {
  static const std::map<std::string, Slot> kSlots = {
      {"volume measure", Slot::kVolume},
      {"surface area measure", Slot::kSurfaceArea},
      {"wetted area measure", Slot::kWettedArea},
      {"centre point", Slot::kCentroid},
      {"curve length measure", Slot::kCurveLength},
      {"curve centre point", Slot::kCurveCentroid},
      {"independent surface area measure", Slot::kIndependentArea},
      {"surface centre point", Slot::kSurfaceCentroid},
      {"number of independent points", Slot::kPointCount},
      {"independent points centre point", Slot::kPointCentroid},
      {"bounding box corner point", Slot::kBoxCorner},
      {"number of children", Slot::kChildren},
      {"notional solids centroid", Slot::kNotionalCentroid},
  };
  const auto found = kSlots.find(name);
  if (found == kSlots.end()) return Slot::kNone;
  // In an assembly validation property the centre point is that of the notional solids.
  if (assembly && found->second == Slot::kCentroid) return Slot::kNotionalCentroid;
  return found->second;
}

Slot SlotOfRepresentationName(const std::string& name, bool assembly) {
  if (name == "volume") return Slot::kVolume;
  if (name == "surface area") return Slot::kSurfaceArea;
  if (name == "centroid") return assembly ? Slot::kNotionalCentroid : Slot::kCentroid;
  if (name == "notional solids centroid") return Slot::kNotionalCentroid;
  if (name == "number of children") return Slot::kChildren;
  return Slot::kNone;
}

// A unit as a factor to SI base units and its power of length (0 for a unit not built on a
// length, such as a mass or an angle).
struct UnitScale {
  double factor = 1;
  double lengthPower = 0;
};

std::optional<double> PrefixFactor(const std::optional<std::string>& prefix) {
  if (!prefix) return 1.0;
  static const std::map<std::string, double> kPrefixes = {
      {"EXA", 1e18},  {"PETA", 1e15}, {"TERA", 1e12},  {"GIGA", 1e9},   {"MEGA", 1e6},
      {"KILO", 1e3},  {"HECTO", 1e2}, {"DECA", 1e1},   {"DECI", 1e-1},  {"CENTI", 1e-2},
      {"MILLI", 1e-3}, {"MICRO", 1e-6}, {"NANO", 1e-9}, {"PICO", 1e-12}, {"FEMTO", 1e-15},
      {"ATTO", 1e-18}};
  const auto found = kPrefixes.find(*prefix);
  if (found == kPrefixes.end()) return std::nullopt;
  return found->second;
}

std::optional<UnitScale> ScaleOf(const View& unit, int depth) {
  if (unit.IsNull() || depth > 16) return std::nullopt;
  if (const View derived = unit.Part("DERIVED_UNIT"); !derived.IsNull()) {
    UnitScale scale;
    int dangling = 0;
    const std::vector<View> elements = derived.RefList(1, &dangling);
    if (dangling != 0 || elements.empty()) return std::nullopt;
    for (const View& element : elements) {
      const std::optional<double> exponent = element.Number(2);
      const std::optional<UnitScale> base = ScaleOf(element.Ref(1), depth + 1);
      if (!exponent || !base) return std::nullopt;
      scale.factor *= std::pow(base->factor, *exponent);
      scale.lengthPower += base->lengthPower * *exponent;
    }
    return scale;
  }
  if (const View si = unit.Part("SI_UNIT"); !si.IsNull()) {
    // The complex form writes SI_UNIT(prefix, name); the simple one has the dimensions first.
    const int first = si.Count() >= 3 ? 2 : 1;
    const std::optional<double> prefix = PrefixFactor(si.Enum(first));
    const std::optional<std::string> name = si.Enum(first + 1);
    if (!prefix || !name) return std::nullopt;
    double power = 0;
    if (*name == "METRE") power = 1;
    else if (*name == "SQUARE_METRE") power = 2;
    else if (*name == "CUBIC_METRE") power = 3;
    return UnitScale{power == 0 ? *prefix : std::pow(*prefix, power), power};
  }
  if (const View converted = unit.Part("CONVERSION_BASED_UNIT"); !converted.IsNull()) {
    View measure = converted.Ref(2);
    if (const View part = measure.Part("MEASURE_WITH_UNIT"); !part.IsNull()) measure = part;
    if (measure.IsNull()) return std::nullopt;
    std::optional<double> value = measure.Sub(1).Number(1);
    if (!value) value = measure.Number(1);
    const std::optional<UnitScale> base = ScaleOf(measure.Ref(2), depth + 1);
    if (!value || !base) return std::nullopt;
    return UnitScale{*value * base->factor, base->lengthPower};
  }
  return std::nullopt;
}

bool Near(double a, double b) { return std::fabs(a - b) <= 1e-9 * std::fabs(b); }

UnitTypeEnum HostUnit(double metres) {
  if (Near(metres, 0.001)) return kUnitMillimeter;
  if (Near(metres, 0.01)) return kUnitCentimeter;
  if (Near(metres, 1.0)) return kUnitMeter;
  if (Near(metres, 0.0254)) return kUnitInch;
  if (Near(metres, 0.3048)) return kUnitFoot;
  return kUnitUnspecified;
}

struct ContextUnit {
  UnitTypeEnum unit = kUnitUnspecified;
  std::optional<double> metres;  // the length unit in metres, where it is known
  std::string problem;           // why the unit is 0, empty when it is not
};

// A value item as the file writes it.
struct ItemValue {
  enum Kind { kUnknown, kPoint, kNumber, kText, kBoolean, kLogicalUnknown } kind = kUnknown;
  long label = 0;
  std::string type;
  std::string name;
  std::string measureType;  // VOLUME_MEASURE, COUNT_MEASURE, ...; empty for a plain number
  bool integerLike = false;  // an integer item or a count
  double number = 0;
  std::string text;
  bool boolean = false;
  Position point;
  View unit;
  std::string problem;  // set when the item is of a known type but cannot be read
};

bool IsCountType(const std::string& measureType) {
  return measureType == "COUNT_MEASURE" || measureType == "INTEGER" ||
         measureType == "POSITIVE_INTEGER";
}

void ReadTyped(const View& typed, ItemValue& value) {
  value.measureType = typed.Type();
  value.integerLike = IsCountType(value.measureType);
  if (const std::optional<double> number = typed.Number(1)) {
    value.kind = ItemValue::kNumber;
    value.number = *number;
  } else if (const std::optional<std::string> text = typed.Text(1)) {
    value.kind = ItemValue::kText;
    value.text = *text;
  } else if (const std::optional<std::string> flag = typed.Enum(1)) {
    value.kind = *flag == "T" || *flag == "F" ? ItemValue::kBoolean : ItemValue::kLogicalUnknown;
    value.boolean = *flag == "T";
  } else {
    value.problem = "its value cannot be read";
  }
}

ItemValue ReadItem(const View& item) {
  ItemValue value;
  value.label = item.Label();
  value.type = item.FullType();
  if (item.IsComplex()) {
    if (const View named = item.Part("REPRESENTATION_ITEM"); !named.IsNull()) {
      value.name = named.Text(1).value_or("");
    }
    const View measure = item.Part("MEASURE_WITH_UNIT");
    if (item.Has("MEASURE_REPRESENTATION_ITEM") && !measure.IsNull()) {
      ReadTyped(measure.Sub(1), value);
      value.unit = measure.Ref(2);
    }
    return value;
  }
  const std::string type = item.Type();
  value.name = item.Text(1).value_or("");
  if (type == "CARTESIAN_POINT") {
    const View coordinates = item.Sub(2);
    double xyz[3] = {0, 0, 0};  // validation properties are of 3D geometry
    const int count = coordinates.Count();
    bool ok = count == 3;
    for (int i = 1; ok && i <= count; ++i) {
      const std::optional<double> coordinate = coordinates.Number(i);
      ok = coordinate.has_value();
      if (ok) xyz[i - 1] = *coordinate;
    }
    if (ok) {
      value.kind = ItemValue::kPoint;
      value.point = Position(xyz[0], xyz[1], xyz[2]);
    } else {
      value.problem = "its coordinates cannot be read";
    }
  } else if (type == "MEASURE_REPRESENTATION_ITEM") {
    ReadTyped(item.Sub(2), value);
    value.unit = item.Ref(3);
  } else if (type == "VALUE_REPRESENTATION_ITEM") {
    ReadTyped(item.Sub(2), value);
  } else if (type == "DESCRIPTIVE_REPRESENTATION_ITEM") {
    value.kind = ItemValue::kText;
    value.text = item.Text(2).value_or("");
  } else if (type == "INTEGER_REPRESENTATION_ITEM" || type == "REAL_REPRESENTATION_ITEM") {
    if (const std::optional<double> number = item.Number(2)) {
      value.kind = ItemValue::kNumber;
      value.number = *number;
      value.integerLike = type == "INTEGER_REPRESENTATION_ITEM";
    } else {
      value.problem = "its value cannot be read";
    }
  } else if (type == "BOOLEAN_REPRESENTATION_ITEM" || type == "LOGICAL_REPRESENTATION_ITEM") {
    const std::optional<std::string> flag = item.Enum(2);
    if (flag && (*flag == "T" || *flag == "F")) {
      value.kind = ItemValue::kBoolean;
      value.boolean = *flag == "T";
    } else if (flag && *flag == "U") {
      value.kind = ItemValue::kLogicalUnknown;
    } else {
      value.problem = "its value cannot be read";
    }
  }
  return value;
}

std::string Describe(const ItemValue& value) {
  return "item " + Ref(value.label) + " " + Quoted(value.name);
}

// An integer value of a count: written as an integer or as a real with no fraction.
std::optional<long long> WholeNumber(double number) {
  if (!std::isfinite(number) || std::floor(number) != number) return std::nullopt;
  if (std::fabs(number) > 9.0e15) return std::nullopt;
  return static_cast<long long>(number);
}

// What is collected for one target while the definitions are read.
struct TargetState {
  View entity;
  std::vector<std::unique_ptr<ValidationProperties>> items;
  struct Current {
    GeomValidationProperties* item = nullptr;
    unsigned filled = 0;
    UnitTypeEnum unit = kUnitUnspecified;
  };
  Current solid, surface, curve, point, assembly;
  std::vector<std::unique_ptr<UDAPropertyGroup>> groups;
  UDAPropertyGroup* singles = nullptr;  // the group of single-attribute definitions
  std::optional<std::vector<AttributeCount>> attributeValidation;
  std::vector<Diagnostic> diagnostics;

  // The item of that kind whose slot is still free and whose unit is the same; a new one
  // otherwise, so that measures of several solids make several items in file order.
  template <class Item>
  Item* Take(Current& current, unsigned slot, UnitTypeEnum unit, bool independent) {
    if (current.item == nullptr || (current.filled & slot) != 0 || current.unit != unit) {
      auto item = std::make_unique<Item>();
      item->SetLengthUnit(unit);
      if constexpr (std::is_base_of_v<BoundedGeomValidationProperties, Item>) {
        item->SetIndependentGeometry(independent);
      }
      current = Current{item.get(), 0, unit};
      items.push_back(std::move(item));
    }
    (void)independent;
    current.filled |= slot;
    return static_cast<Item*>(current.item);
  }
};

class Mapper {
public:
  Mapper(const Handle(StepData_StepModel)& model, ReadResult& result)
      : m_model(model), m_result(result) {}

  void Run() {
    const std::vector<View> instances = Instances(m_model);
    for (const View& instance : instances) {
      if (instance.Type() != "PROPERTY_DEFINITION_REPRESENTATION" || instance.IsComplex()) continue;
      const View definition = instance.Ref(1);
      if (definition.IsNull()) continue;
      m_representations[definition.Raw().get()].push_back({instance.Label(), instance.Ref(2)});
    }
    for (const View& instance : instances) {
      if (instance.Type() == "PROPERTY_DEFINITION" && !instance.IsComplex()) Map(instance);
    }
    for (auto& [label, state] : m_targets) m_result.targets.push_back(Finish(label, state));
  }

private:
  struct Used {
    long link = 0;  // the PROPERTY_DEFINITION_REPRESENTATION
    View representation;
  };

  enum class Form { kValidation, kAssembly, kGroup, kSingle, kUnnamedSingle, kCounts };

  void FileDiagnostic(long entity, std::string message) {
    m_result.diagnostics.push_back({entity, std::move(message)});
  }

  TargetState& StateOf(const View& target) {
    TargetState& state = m_targets[target.Label()];
    if (state.entity.IsNull()) state.entity = target;
    return state;
  }

  static bool IsProductDefinition(const View& view) {
    const std::string type = view.Type();
    return type == "PRODUCT_DEFINITION" || type == "PRODUCT_DEFINITION_WITH_ASSOCIATED_DOCUMENTS" ||
           (view.IsComplex() && view.Has("PRODUCT_DEFINITION"));
  }

  static bool IsValueItem(const View& item) {
    static const std::set<std::string> kTypes = {
        "DESCRIPTIVE_REPRESENTATION_ITEM", "VALUE_REPRESENTATION_ITEM",
        "MEASURE_REPRESENTATION_ITEM",     "INTEGER_REPRESENTATION_ITEM",
        "REAL_REPRESENTATION_ITEM",        "BOOLEAN_REPRESENTATION_ITEM",
        "LOGICAL_REPRESENTATION_ITEM"};
    if (item.IsComplex()) return item.Has("MEASURE_REPRESENTATION_ITEM");
    return kTypes.count(item.Type()) != 0;
  }

  void Map(const View& definition) {
    const long label = definition.Label();
    const std::string name = definition.Text(1).value_or("");
    const std::optional<std::string> description = definition.Text(2);
    const std::string lname = Lower(name);
    const std::string ldescription = Lower(description.value_or(""));
    const View target = definition.Ref(3);
    const auto found = m_representations.find(definition.Raw().get());
    const std::vector<Used> used = found == m_representations.end() ? std::vector<Used>() : found->second;

    Form form;
    if (lname == "geometric validation property") {
      form = Form::kValidation;
    } else if (lname == "assembly validation property") {
      form = Form::kAssembly;
    } else if (lname == "user defined attributes") {
      form = Form::kGroup;
    } else if (ldescription == "user defined attribute") {
      form = Form::kSingle;
    } else if (lname == "attribute validation property") {
      form = Form::kCounts;
    } else if ((lname.size() > 20 && lname.compare(lname.size() - 20, 20, " validation property") == 0) ||
               lname == "semantic text") {
      // Other validation kinds, and the semantic text of PMI, are not attributes.
      FileDiagnostic(label, Quoted(name) + " is not read; skipped");
      return;
    } else if (!name.empty() && ldescription.empty() && !target.IsNull() &&
               (IsProductDefinition(target) || target.Type() == "SHAPE_ASPECT") &&
               used.size() == 1 && !used[0].representation.IsNull() &&
               used[0].representation.Sub(2).Count() == 1 &&
               IsValueItem(used[0].representation.Sub(2).Ref(1))) {
      form = Form::kUnnamedSingle;
    } else {
      // A definition without a representation carries no value (a shape aspect's holder).
      if (!used.empty()) {
        FileDiagnostic(label, "property " + Quoted(name) +
                                  " is not a validation property or a user-defined attribute; skipped");
      }
      return;
    }
    if (target.IsNull()) {
      FileDiagnostic(label, Quoted(name) + ": the object it is attached to cannot be resolved; skipped");
      return;
    }
    TargetState& state = StateOf(target);
    auto diagnose = [&state, label](std::string message) {
      state.diagnostics.push_back({label, std::move(message)});
    };
    if (used.empty()) {
      diagnose(Quoted(name) + " has no representation; skipped");
      return;
    }
    std::vector<View> representations;
    for (const Used& use : used) {
      if (use.representation.IsNull()) {
        diagnose("the representation of " + Ref(use.link) + " is missing; skipped");
      } else {
        representations.push_back(use.representation);
      }
    }
    if (representations.empty()) return;
    switch (form) {
      case Form::kValidation:
      case Form::kAssembly:
        for (const View& representation : representations) {
          MapValidation(representation, form == Form::kAssembly, state, diagnose);
        }
        break;
      case Form::kCounts:
        MapCounts(representations, state, diagnose);
        break;
      case Form::kGroup:
        MapGroup(representations, description.value_or(""), state, diagnose);
        break;
      case Form::kSingle:
      case Form::kUnnamedSingle:
        MapSingle(representations, name, state, diagnose);
        break;
    }
  }

  template <class Diagnose>
  std::vector<View> ItemsOf(const View& representation, Diagnose& diagnose) {
    int dangling = 0;
    std::vector<View> items = representation.RefList(2, &dangling);
    if (dangling != 0) {
      diagnose("representation " + Ref(representation.Label()) + " has " + std::to_string(dangling) +
               " missing item(s); skipped them");
    } else if (items.empty()) {
      diagnose("representation " + Ref(representation.Label()) + " holds no item; skipped");
    }
    return items;
  }

  const ContextUnit& ContextOf(const View& representation) {
    const View context = representation.Ref(3);
    // Representations without a context are told apart by their own number.
    const long label = context.IsNull() ? -representation.Label() : context.Label();
    const auto cached = m_contexts.find(label);
    if (cached != m_contexts.end()) return cached->second;
    ContextUnit unit;
    const View assigned = context.Part("GLOBAL_UNIT_ASSIGNED_CONTEXT");
    if (context.IsNull()) {
      unit.problem = "the context of representation " + Ref(representation.Label()) +
                     " is missing; its items keep unit 0";
    } else {
      for (const View& candidate : assigned.RefList(1)) {
        const std::optional<UnitScale> scale = ScaleOf(candidate, 0);
        if (scale && scale->lengthPower == 1) {
          unit.metres = scale->factor;
          unit.unit = HostUnit(scale->factor);
          if (unit.unit == kUnitUnspecified) {
            unit.problem = "the length unit " + Ref(candidate.Label()) + " of context " + Ref(label) +
                           " is not millimetre, centimetre, metre, inch or foot; its items keep unit 0";
          }
          break;
        }
      }
      if (!unit.metres) {
        unit.problem = "context " + Ref(label) + " has no length unit; its items keep unit 0";
      }
    }
    return m_contexts.emplace(label, unit).first->second;
  }

  // The value of a measure in the context's unit of that power of length; converted (with a
  // diagnostic) from another unit, nothing (with a diagnostic) when it cannot be.
  template <class Diagnose>
  std::optional<double> MeasureValue(const ItemValue& value, double power, const ContextUnit& context,
                                     Diagnose& diagnose) {
    const std::optional<UnitScale> scale = ScaleOf(value.unit, 0);
    if (!scale || scale->lengthPower != power) {
      diagnose(Describe(value) + ": its unit " + (value.unit.IsNull() ? std::string("is missing or")
                                                                       : Ref(value.unit.Label())) +
               " is not a unit of length" + (power == 1 ? "" : power == 2 ? " squared" : " cubed") +
               "; skipped");
      return std::nullopt;
    }
    if (!context.metres) return value.number;
    const double expected = std::pow(*context.metres, power);
    if (Near(scale->factor, expected)) return value.number;
    const double converted = value.number * (scale->factor / expected);
    if (!std::isfinite(converted)) {
      diagnose(Describe(value) + ": its value overflows in the length unit of the representation's context; skipped");
      return std::nullopt;
    }
    diagnose(Describe(value) + ": converted from its unit " + Ref(value.unit.Label()) +
             " into the length unit of the representation's context");
    return converted;
  }

  // Two corners in the order they are written; min and max are taken per coordinate.
  static std::unique_ptr<BoundingBoxValidationProperties> BoxOf(const Position& a, const Position& b,
                                                                 UnitTypeEnum unit) {
    auto box = std::make_unique<BoundingBoxValidationProperties>();
    box->SetLengthUnit(unit);
    box->SetBoundingBox(BoundingBox(
        Position(std::fmin(a.X(), b.X()), std::fmin(a.Y(), b.Y()), std::fmin(a.Z(), b.Z())),
        Position(std::fmax(a.X(), b.X()), std::fmax(a.Y(), b.Y()), std::fmax(a.Z(), b.Z()))));
    return box;
  }

  template <class Diagnose>
  void MapValidation(const View& representation, bool assembly, TargetState& state, Diagnose& diagnose) {
    const std::string representationName = Lower(representation.Text(1).value_or(""));
    const std::vector<View> items = ItemsOf(representation, diagnose);
    if (items.empty()) return;
    const ContextUnit& context = ContextOf(representation);
    if (!context.problem.empty()) diagnose(context.problem);
    const UnitTypeEnum unit = context.unit;
    std::vector<Position> corners;
    std::vector<long> cornerLabels;
    for (const View& item : items) {
      const ItemValue value = ReadItem(item);
      Slot slot = SlotOfItemName(Lower(value.name), assembly);
      if (slot == Slot::kNone) slot = SlotOfRepresentationName(representationName, assembly);
      if (slot == Slot::kNone) {
        diagnose(Describe(value) + " is not a validation property; skipped");
        continue;
      }
      if (!value.problem.empty()) {
        diagnose(Describe(value) + ": " + value.problem + "; skipped");
        continue;
      }
      auto wrong = [&](const char* expected) {
        diagnose(Describe(value) + " is a " + value.type +
                 (value.measureType.empty() ? std::string() : " of " + value.measureType) + ", not " +
                 expected + "; skipped");
      };
      auto measure = [&](const char* type, const char* alternative, double power) -> std::optional<double> {
        if (value.kind != ItemValue::kNumber ||
            (value.measureType != type && value.measureType != alternative)) {
          wrong(type);
          return std::nullopt;
        }
        return MeasureValue(value, power, context, diagnose);
      };
      auto count = [&]() -> std::optional<long long> {
        const std::optional<long long> whole =
            value.kind == ItemValue::kNumber ? WholeNumber(value.number) : std::nullopt;
        if (!whole || *whole < 0) {
          diagnose(Describe(value) + " is not a count; skipped");
          return std::nullopt;
        }
        return whole;
      };
      const bool isPoint = value.kind == ItemValue::kPoint;
      switch (slot) {
        case Slot::kVolume:
          if (auto v = measure("VOLUME_MEASURE", "VOLUME_MEASURE", 3)) {
            state.Take<SolidGeomValidationProperties>(state.solid, 1, unit, false)->SetVolume(*v);
          }
          break;
        case Slot::kSurfaceArea:
          if (auto v = measure("AREA_MEASURE", "AREA_MEASURE", 2)) {
            state.Take<SolidGeomValidationProperties>(state.solid, 2, unit, false)->SetSurfaceArea(*v);
          }
          break;
        case Slot::kWettedArea:
          if (auto v = measure("AREA_MEASURE", "AREA_MEASURE", 2)) {
            state.Take<SolidGeomValidationProperties>(state.solid, 4, unit, false)->SetWettedArea(*v);
          }
          break;
        case Slot::kCentroid:
          if (!isPoint) wrong("a CARTESIAN_POINT");
          else state.Take<SolidGeomValidationProperties>(state.solid, 8, unit, false)->SetCentroid(value.point);
          break;
        case Slot::kIndependentArea:
          if (auto v = measure("AREA_MEASURE", "AREA_MEASURE", 2)) {
            state.Take<SurfaceGeomValidationProperties>(state.surface, 1, unit, true)->SetSurfaceArea(*v);
          }
          break;
        case Slot::kSurfaceCentroid:
          if (!isPoint) wrong("a CARTESIAN_POINT");
          else state.Take<SurfaceGeomValidationProperties>(state.surface, 2, unit, true)->SetCentroid(value.point);
          break;
        case Slot::kCurveLength:
          if (auto v = measure("LENGTH_MEASURE", "POSITIVE_LENGTH_MEASURE", 1)) {
            state.Take<CurveGeomValidationProperties>(state.curve, 1, unit, true)->SetLength(*v);
          }
          break;
        case Slot::kCurveCentroid:
          if (!isPoint) wrong("a CARTESIAN_POINT");
          else state.Take<CurveGeomValidationProperties>(state.curve, 2, unit, true)->SetCentroid(value.point);
          break;
        case Slot::kPointCount:
          if (auto n = count()) {
            state.Take<PointGeomValidationProperties>(state.point, 1, unit, true)
                ->SetNumberOfPoints(static_cast<std::uint64_t>(*n));
          }
          break;
        case Slot::kPointCentroid:
          if (!isPoint) wrong("a CARTESIAN_POINT");
          else state.Take<PointGeomValidationProperties>(state.point, 2, unit, true)->SetCentroid(value.point);
          break;
        case Slot::kChildren:
          if (auto n = count()) {
            if (*n > std::numeric_limits<int>::max()) {
              diagnose(Describe(value) + " is too large a count; skipped");
            } else {
              state.Take<AssemblyValidationProperties>(state.assembly, 1, unit, false)
                  ->SetNumberOfChildren(static_cast<int>(*n));
            }
          }
          break;
        case Slot::kNotionalCentroid:
          if (!isPoint) wrong("a CARTESIAN_POINT");
          else state.Take<AssemblyValidationProperties>(state.assembly, 2, unit, false)
                   ->SetNotionalSolidsCentroid(value.point);
          break;
        case Slot::kBoxCorner:
          if (!isPoint) {
            wrong("a CARTESIAN_POINT");
          } else {
            corners.push_back(value.point);
            cornerLabels.push_back(value.label);
            if (corners.size() == 2) {
              state.items.push_back(BoxOf(corners[0], corners[1], unit));
              corners.clear();
              cornerLabels.clear();
            }
          }
          break;
        case Slot::kNone:
          break;
      }
    }
    if (!corners.empty()) {
      diagnose("bounding box corner " + Ref(cornerLabels.back()) + " has no second corner; skipped");
    }
  }

  template <class Diagnose>
  void MapCounts(const std::vector<View>& representations, TargetState& state, Diagnose& diagnose) {
    if (!state.attributeValidation) state.attributeValidation.emplace();
    for (const View& representation : representations) {
      for (const View& item : ItemsOf(representation, diagnose)) {
        const ItemValue value = ReadItem(item);
        const std::optional<long long> whole =
            value.kind == ItemValue::kNumber && value.problem.empty() ? WholeNumber(value.number)
                                                                       : std::nullopt;
        if (!whole) {
          diagnose(Describe(value) + " is not a count; skipped");
          continue;
        }
        state.attributeValidation->push_back({value.name, *whole});
      }
    }
  }

  // The attribute an item holds, or nothing (with a diagnostic).
  template <class Diagnose>
  std::optional<UserAttribute> AttributeOf(const ItemValue& value, const std::string& name,
                                           Diagnose& diagnose) {
    UserAttribute attribute;
    attribute.SetValueName(UTF16String(UTF8String(name.c_str())));
    if (!value.problem.empty()) {
      diagnose(Describe(value) + ": " + value.problem + "; skipped");
      return std::nullopt;
    }
    switch (value.kind) {
      case ItemValue::kText:
        attribute.SetValue(UTF16String(UTF8String(value.text.c_str())));
        return attribute;
      case ItemValue::kBoolean:
        attribute.SetValue(value.boolean);
        return attribute;
      case ItemValue::kNumber:
        if (value.integerLike) {
          const std::optional<long long> whole = WholeNumber(value.number);
          if (!whole || *whole < std::numeric_limits<int>::min() ||
              *whole > std::numeric_limits<int>::max()) {
            diagnose(Describe(value) + " is not an integer that fits an int; skipped");
            return std::nullopt;
          }
          attribute.SetValue(static_cast<int>(*whole));
        } else {
          attribute.SetValue(value.number);
        }
        return attribute;
      case ItemValue::kLogicalUnknown:
        diagnose(Describe(value) + " is UNKNOWN, neither true nor false; skipped");
        return std::nullopt;
      case ItemValue::kPoint:
      case ItemValue::kUnknown:
        break;
    }
    diagnose(Describe(value) + " is a " + value.type + ", not an attribute value; skipped");
    return std::nullopt;
  }

  template <class Diagnose>
  void MapGroup(const std::vector<View>& representations, const std::string& description,
                TargetState& state, Diagnose& diagnose) {
    std::string groupName = representations.front().Text(1).value_or("");
    if (groupName.empty()) groupName = description;
    auto group = std::make_unique<UDAPropertyGroup>();
    group->SetName(UTF16String(UTF8String(groupName.c_str())));
    for (const View& representation : representations) {
      for (const View& item : ItemsOf(representation, diagnose)) {
        const ItemValue value = ReadItem(item);
        if (auto attribute = AttributeOf(value, value.name, diagnose)) group->AddItem(*attribute);
      }
    }
    if (group->ItemCount() == 0) {
      diagnose("attribute group " + Quoted(groupName) + " holds no attribute; skipped");
      return;
    }
    state.groups.push_back(std::move(group));
  }

  template <class Diagnose>
  void MapSingle(const std::vector<View>& representations, const std::string& name, TargetState& state,
                 Diagnose& diagnose) {
    std::vector<View> items;
    for (const View& representation : representations) {
      for (const View& item : ItemsOf(representation, diagnose)) items.push_back(item);
    }
    if (items.size() != 1) {
      if (!items.empty()) {
        diagnose("attribute " + Quoted(name) + " has " + std::to_string(items.size()) +
                 " values, not one; skipped");
      }
      return;
    }
    const ItemValue value = ReadItem(items.front());
    const std::optional<UserAttribute> attribute =
        AttributeOf(value, name.empty() ? value.name : name, diagnose);
    if (!attribute) return;
    if (state.singles == nullptr) {
      auto group = std::make_unique<UDAPropertyGroup>();
      group->SetName(UTF16String(L"user defined attributes"));
      state.singles = group.get();
      state.groups.push_back(std::move(group));
    }
    state.singles->AddItem(*attribute);
  }

  static bool IsRelationship(const std::string& type) {
    static const std::set<std::string> kTypes = {
        "NEXT_ASSEMBLY_USAGE_OCCURRENCE", "ASSEMBLY_COMPONENT_USAGE", "PRODUCT_DEFINITION_USAGE",
        "PRODUCT_DEFINITION_RELATIONSHIP", "PROMISSORY_USAGE_OCCURRENCE",
        "QUANTIFIED_ASSEMBLY_COMPONENT_USAGE", "SPECIFIED_HIGHER_USAGE_OCCURRENCE"};
    return kTypes.count(type) != 0;
  }

  static View ShapeAspectOf(const View& view) {
    if (const View part = view.Part("SHAPE_ASPECT"); !part.IsNull()) return part;
    const std::string type = view.Type();
    const std::string suffix = "SHAPE_ASPECT";
    if (!view.IsComplex() && (type.rfind("DATUM", 0) == 0 ||
                              (type.size() >= suffix.size() &&
                               type.compare(type.size() - suffix.size(), suffix.size(), suffix) == 0))) {
      return view;
    }
    return View();
  }

  static std::optional<std::string> ProductOf(const View& view, int depth) {
    if (view.IsNull() || depth > 8) return std::nullopt;
    if (IsProductDefinition(view)) {
      const View definition = view.IsComplex() ? view.Part("PRODUCT_DEFINITION") : view;
      const View product = definition.Ref(3).Ref(3);
      std::optional<std::string> name = product.Text(2);
      if (name && name->empty()) name.reset();
      return name;
    }
    if (view.Type() == "PRODUCT_DEFINITION_SHAPE") return ProductOf(view.Ref(3), depth + 1);
    if (IsRelationship(view.Type())) return ProductOf(view.Ref(5), depth + 1);
    if (const View aspect = ShapeAspectOf(view); !aspect.IsNull()) return ProductOf(aspect.Ref(3), depth + 1);
    return std::nullopt;
  }

  static std::optional<std::string> OwnNameOf(const View& view) {
    std::optional<std::string> name;
    if (IsProductDefinition(view)) return std::nullopt;  // its first attribute is an id
    if (view.Type() == "GENERAL_PROPERTY") {
      name = view.Text(2);
    } else if (const View aspect = ShapeAspectOf(view); !aspect.IsNull()) {
      name = aspect.Text(1);
    } else if (view.IsComplex()) {
      if (const View item = view.Part("REPRESENTATION_ITEM"); !item.IsNull()) name = item.Text(1);
    } else {
      name = view.Text(1);
    }
    if (name && name->empty()) name.reset();
    return name;
  }

  static Target Finish(long label, TargetState& state) {
    Target target;
    target.entity = label;
    target.entityType = state.entity.FullType();
    target.name = OwnNameOf(state.entity);
    target.product = ProductOf(state.entity, 0);
    if (!state.items.empty()) {
      target.validation = std::make_unique<ValidationPropertiesExtensionData>();
      for (auto& item : state.items) target.validation->AddValidationProperties(std::move(item));
    }
    if (!state.groups.empty()) {
      target.uda = std::make_unique<UDAExtensionData>();
      for (auto& group : state.groups) target.uda->AddItem(std::move(group));
    }
    target.attributeValidation = std::move(state.attributeValidation);
    target.diagnostics = std::move(state.diagnostics);
    return target;
  }

  Handle(StepData_StepModel) m_model;
  ReadResult& m_result;
  std::unordered_map<const StepData_UndefinedEntity*, std::vector<Used>> m_representations;
  std::map<long, TargetState> m_targets;
  std::map<long, ContextUnit> m_contexts;
};

}  // namespace

void MapProperties(const Handle(StepData_StepModel)& model, ReadResult& result) {
  Mapper(model, result).Run();
}

}  // namespace detail
}  // namespace STEP
}  // namespace STEPExtensionData
}  // namespace VKR
