#include "Compare.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "Items.hpp"
#include "Json.hpp"
#include "Text.hpp"

namespace extdata {

using namespace VKR::STEPExtensionData;
using VKR::Position;

namespace {

struct Row {
  Row(std::optional<std::size_t> item_, std::string property_, Json a_, Json b_, std::string aText_,
      std::string bText_)
      : item(item_),
        property(std::move(property_)),
        a(std::move(a_)),
        b(std::move(b_)),
        aText(std::move(aText_)),
        bText(std::move(bText_)) {}

  std::optional<std::size_t> item;
  std::string property;
  Json a;
  Json b;
  std::string aText;
  std::string bText;
  Measure measure = Measure::kExact;
  std::optional<double> deviation;
  bool ok = true;
  std::string note;
};

double Distance(const Position& a, const Position& b) {
  return std::hypot(a.X() - b.X(), a.Y() - b.Y(), a.Z() - b.Z());
}

// Relative to A, the reference; a zero in A matches only a zero.
double RelativeDeviation(double a, double b) {
  if (a == b) return 0;
  if (a == 0) return std::numeric_limits<double>::infinity();
  return std::abs(b - a) / std::abs(a);
}

std::string Text(const FieldValue& value) {
  struct Visitor {
    std::string operator()(std::monostate) const { return "-"; }
    std::string operator()(std::int64_t number) const { return std::to_string(number); }
    std::string operator()(std::uint64_t number) const { return std::to_string(number); }
    std::string operator()(bool flag) const { return flag ? "yes" : "no"; }
    std::string operator()(double number) const { return FormatDouble(number); }
    std::string operator()(const Position& point) const { return FormatPoint(point); }
    std::string operator()(const BoxValue& box) const { return box.valid ? "valid" : "invalid"; }
  };
  return std::visit(Visitor{}, value);
}

std::string Short(double value, bool percent) {
  if (std::isinf(value)) return "inf";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, percent ? "%.3g%%" : "%.3g", percent ? value * 100 : value);
  return buffer;
}

// The diagonal of the first valid box item of a record with some extent, if any.
std::optional<double> BoxDiagonal(const ValidationPropertiesExtensionData& record) {
  for (std::size_t index = 0; index < record.Size(); ++index) {
    const auto* item =
        dynamic_cast<const BoundingBoxValidationProperties*>(record.ValidationPropertiesAt(index));
    if (item == nullptr) continue;
    const BoundingBox box = item->BoundingBox();
    if (!box.IsValid()) continue;
    const double diagonal = Distance(box.MinPoint(), box.MaxPoint());
    if (diagonal > 0 && std::isfinite(diagonal)) return diagonal;
  }
  return std::nullopt;
}

class Comparison {
public:
  Comparison(double relative, double distance) : m_relative(relative), m_distance(distance) {}

  void Records(const ValidationPropertiesExtensionData& a,
               const ValidationPropertiesExtensionData& b) {
    Exact(std::nullopt, "items", static_cast<std::uint64_t>(a.Size()),
          static_cast<std::uint64_t>(b.Size()));
    for (std::size_t index = 0; index < std::max(a.Size(), b.Size()); ++index) Item(index, a, b);
  }

  const std::vector<Row>& Rows() const { return m_rows; }
  double Limit(Measure measure) const {
    return measure == Measure::kRelative ? m_relative : m_distance;
  }

private:
  static std::string ClassText(const ValidationPropertiesExtensionData& record, std::size_t index) {
    if (index >= record.Size()) return "-";
    const ValidationProperties* item = record.ValidationPropertiesAt(index);
    return item == nullptr ? "null" : ViewOf(*item).className;
  }

  void Item(std::size_t index, const ValidationPropertiesExtensionData& a,
            const ValidationPropertiesExtensionData& b) {
    const std::string aClass = ClassText(a, index);
    const std::string bClass = ClassText(b, index);
    Row row(index, "class", aClass, bClass, aClass, bClass);
    row.ok = aClass == bClass;
    if (aClass == "-") row.note = "missing in A";
    if (bClass == "-") row.note = "missing in B";
    if (aClass == "-") row.a = nullptr;
    if (bClass == "-") row.b = nullptr;
    m_rows.push_back(row);
    if (!row.ok || aClass == "null") return;

    const ItemView aView = ViewOf(*a.ValidationPropertiesAt(index));
    const ItemView bView = ViewOf(*b.ValidationPropertiesAt(index));
    for (std::size_t at = 0; at < aView.fields.size(); ++at)
      Value(index, aView.fields[at], bView.fields[at]);
  }

  void Exact(std::optional<std::size_t> index, const std::string& property, const FieldValue& a,
             const FieldValue& b) {
    Row row(index, property, FieldToJson(a), FieldToJson(b), Text(a), Text(b));
    row.ok = row.a == row.b;
    m_rows.push_back(row);
  }

  void Distance(std::size_t index, const std::string& property, const Position& a,
                const Position& b) {
    Row row(index, property, PointToJson(a), PointToJson(b), FormatPoint(a), FormatPoint(b));
    row.measure = Measure::kDistance;
    row.deviation = extdata::Distance(a, b);
    row.ok = *row.deviation <= m_distance;
    m_rows.push_back(row);
  }

  void Value(std::size_t index, const Field& a, const Field& b) {
    const bool aSet = !std::holds_alternative<std::monostate>(a.value);
    const bool bSet = !std::holds_alternative<std::monostate>(b.value);
    if (!aSet && !bSet) return;
    if (aSet != bSet) {
      Row row(index, a.name, FieldToJson(a.value), FieldToJson(b.value), Text(a.value),
              Text(b.value));
      row.measure = a.measure == Measure::kBox ? Measure::kExact : a.measure;
      row.ok = false;
      row.note = aSet ? "not specified in B" : "not specified in A";
      m_rows.push_back(row);
      return;
    }
    switch (a.measure) {
      case Measure::kExact:
        Exact(index, a.name, a.value, b.value);
        break;
      case Measure::kRelative: {
        const double aNumber = std::get<double>(a.value);
        const double bNumber = std::get<double>(b.value);
        Row row(index, a.name, aNumber, bNumber, FormatDouble(aNumber), FormatDouble(bNumber));
        row.measure = Measure::kRelative;
        row.deviation = RelativeDeviation(aNumber, bNumber);
        row.ok = *row.deviation <= m_relative;
        m_rows.push_back(row);
        break;
      }
      case Measure::kDistance:
        Distance(index, a.name, std::get<Position>(a.value), std::get<Position>(b.value));
        break;
      case Measure::kBox: {
        const auto& aBox = std::get<BoxValue>(a.value);
        const auto& bBox = std::get<BoxValue>(b.value);
        const std::string name = a.name;
        Exact(index, name + ".valid", aBox.valid, bBox.valid);
        // Corners of an invalid box describe no extent; only two valid boxes are measured.
        if (aBox.valid && bBox.valid) {
          Distance(index, name + ".min", aBox.min, bBox.min);
          Distance(index, name + ".max", aBox.max, bBox.max);
        }
        break;
      }
    }
  }

  double m_relative;
  double m_distance;
  std::vector<Row> m_rows;
};

const char* MeasureName(Measure measure) {
  switch (measure) {
    case Measure::kRelative:
      return "relative";
    case Measure::kDistance:
      return "distance";
    default:
      return "exact";
  }
}

void PrintTable(const std::vector<std::vector<std::string>>& cells, std::ostream& out) {
  std::vector<std::size_t> widths(cells.front().size(), 0);
  for (const auto& line : cells)
    for (std::size_t column = 0; column < line.size(); ++column)
      widths[column] = std::max(widths[column], line[column].size());
  for (const auto& line : cells) {
    std::string text;
    for (std::size_t column = 0; column < line.size(); ++column) {
      text += line[column];
      if (column + 1 < line.size())
        text += std::string(widths[column] - line[column].size() + 2, ' ');
    }
    out << text << "\n";
  }
}

}  // namespace

bool CompareRecords(const CompareInput& a, const CompareInput& b, const CompareLimits& limits,
                    bool asJson, std::ostream& out) {
  std::optional<double> diagonal;
  if (!limits.distance) {
    diagonal = BoxDiagonal(*a.record);
    if (!diagonal) diagonal = BoxDiagonal(*b.record);
  }
  const double distance = limits.distance ? *limits.distance
                          : diagonal      ? *diagonal * limits.diagonalFraction
                                          : limits.fixedDistance;
  const std::string basis = limits.distance ? "given" : diagonal ? "box diagonal" : "default";

  Comparison comparison(limits.relative, distance);
  comparison.Records(*a.record, *b.record);
  const std::vector<Row>& rows = comparison.Rows();
  const auto failures = static_cast<std::size_t>(
      std::count_if(rows.begin(), rows.end(), [](const Row& row) { return !row.ok; }));

  if (asJson) {
    Json report = Json::object();
    report["a"] = a.name;
    report["b"] = b.name;
    Json limitsJson = Json::object();
    limitsJson["relative"] = limits.relative;
    limitsJson["distance"] = distance;
    limitsJson["distanceBasis"] = basis;
    if (diagonal) limitsJson["boxDiagonal"] = *diagonal;
    report["limits"] = std::move(limitsJson);
    Json rowsJson = Json::array();
    for (const Row& row : rows) {
      Json entry = Json::object();
      entry["item"] = row.item ? Json(*row.item) : Json(nullptr);
      entry["property"] = row.property;
      entry["a"] = row.a;
      entry["b"] = row.b;
      entry["measure"] = MeasureName(row.measure);
      // An infinite deviation (a zero against a non-zero) has no JSON number: null.
      entry["deviation"] =
          row.deviation && std::isfinite(*row.deviation) ? Json(*row.deviation) : Json(nullptr);
      entry["limit"] =
          row.measure == Measure::kExact ? Json(nullptr) : Json(comparison.Limit(row.measure));
      entry["ok"] = row.ok;
      if (!row.note.empty()) entry["note"] = row.note;
      rowsJson.push_back(std::move(entry));
    }
    report["rows"] = std::move(rowsJson);
    report["compared"] = rows.size();
    report["failures"] = failures;
    report["result"] = failures == 0 ? "ok" : "fail";
    out << DumpJson(report) << "\n";
    return failures == 0;
  }

  out << "A: " << a.name << "\n";
  out << "B: " << b.name << "\n";
  out << "limits: relative " << Short(limits.relative, true) << ", distance "
      << Short(distance, false);
  if (basis == "box diagonal")
    out << " (" << Short(limits.diagonalFraction, true) << " of the box diagonal "
        << Short(*diagonal, false) << ")";
  else if (basis == "default")
    out << " (no box known)";
  out << "\n\n";

  std::vector<std::vector<std::string>> cells;
  cells.push_back({"item", "property", "A", "B", "deviation", "limit", "verdict"});
  for (const Row& row : rows) {
    const bool exact = row.measure == Measure::kExact;
    std::string verdict = row.ok ? "ok" : "FAIL";
    if (!row.note.empty()) verdict += " (" + row.note + ")";
    cells.push_back(
        {row.item ? std::to_string(*row.item) : "-", row.property, row.aText, row.bText,
         row.deviation ? Short(*row.deviation, row.measure == Measure::kRelative) : "-",
         exact ? "exact" : Short(comparison.Limit(row.measure), row.measure == Measure::kRelative),
         verdict});
  }
  PrintTable(cells, out);
  out << "\n";
  if (failures == 0)
    out << "result: ok, all " << rows.size() << " compared values within the limits\n";
  else
    out << "result: FAIL, " << failures << " of " << rows.size()
        << " compared values outside the limits\n";
  return failures == 0;
}

}  // namespace extdata
