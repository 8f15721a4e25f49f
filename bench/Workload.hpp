#pragma once
// The two benchmark workloads, described as plain values so that the library benchmark and the
// baseline benchmark build the same object graphs from them. Everything is derived from the
// index alone, so any N gives the same first items.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace stepext_bench {

// The record sizes every benchmark runs over.
constexpr std::int64_t kSizes[] = {100, 1000, 10000, 100000, 1000000};

// Small graphs whose texts are kept in bench/reference/ to prove byte identity.
constexpr std::size_t kReferenceItems = 40;
constexpr std::size_t kReferenceGroups = 6;

inline std::uint64_t Mix(std::uint64_t value) {
  value += 0x9E3779B97F4A7C15ULL;
  value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ULL;
  value = (value ^ (value >> 27)) * 0x94D049BB133111EBULL;
  return value ^ (value >> 31);
}

// A double in [-1000, 1000) with a full 53-bit mantissa, so its text has all 17 digits.
inline double Real(std::size_t index, unsigned field) {
  const std::uint64_t bits = Mix(index * 64 + field) >> 11;
  return static_cast<double>(bits) * (2000.0 / 9007199254740992.0) - 1000.0;
}

inline bool Chance(std::size_t index, unsigned field, unsigned percent) {
  return Mix(index * 64 + field) % 100 < percent;
}

struct PositionShape {
  double x = 0;
  double y = 0;
  double z = 0;
};

inline PositionShape MakePosition(std::size_t index, unsigned field) {
  return PositionShape{Real(index, field), Real(index, field + 1), Real(index, field + 2)};
}

// ---- validation record -------------------------------------------------------------------

enum class ItemKind { kNull, kCurve, kSurface, kSolid, kPoint, kBox, kAssembly };

// The fields of every item class; each kind uses its own subset.
struct ItemShape {
  ItemKind kind = ItemKind::kNull;
  std::int32_t unit = 0;
  bool hasCentroid = false;  // bounded, point and assembly items
  PositionShape centroid;
  bool independent = false;  // bounded items
  bool hasFirst = false;     // length, surface area or volume
  double first = 0;
  bool hasSecond = false;  // wetted area
  double second = 0;
  std::uint64_t points = 0;
  int children = -1;
  PositionShape boxMin;
  PositionShape boxMax;
};

// Every concrete class in turn, about one entry in 30 null, about one value in five unspecified.
inline ItemShape MakeItem(std::size_t index) {
  ItemShape item;
  if (index % 30 == 11) return item;
  static constexpr ItemKind kKinds[] = {ItemKind::kCurve, ItemKind::kSurface, ItemKind::kSolid,
                                        ItemKind::kPoint, ItemKind::kBox,     ItemKind::kAssembly};
  item.kind = kKinds[index % 6];
  item.unit = static_cast<std::int32_t>(1 + Mix(index * 64) % 5);
  item.hasCentroid = !Chance(index, 1, 20);
  item.centroid = MakePosition(index, 2);
  item.independent = Chance(index, 5, 50);
  item.hasFirst = !Chance(index, 6, 20);
  item.first = std::abs(Real(index, 7));
  item.hasSecond = !Chance(index, 8, 20);
  item.second = std::abs(Real(index, 9));
  item.points = Mix(index * 64 + 10) % 100000;
  item.children = Chance(index, 11, 20) ? -1 : static_cast<int>(Mix(index * 64 + 12) % 500);
  const PositionShape a = MakePosition(index, 13);
  const PositionShape b = MakePosition(index, 16);
  item.boxMin = PositionShape{std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
  item.boxMax = PositionShape{std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
  return item;
}

// ---- UDA record --------------------------------------------------------------------------

constexpr std::size_t kAttributesPerGroup = 8;

struct AttributeShape {
  std::wstring name;
  std::int32_t type = 0;  // 1 string, 2 int, 3 double, 4 bool
  std::wstring text;
  int integer = 0;
  double real = 0;
  bool boolean = false;
};

struct GroupShape {
  std::wstring name;
  AttributeShape attributes[kAttributesPerGroup];
  std::size_t count = kAttributesPerGroup;  // attributes in use, the first ones
};

// Eight attributes of rotating types; the strings of one group in ten are not ASCII.
inline GroupShape MakeGroup(std::size_t index) {
  static const wchar_t* const kNames[kAttributesPerGroup] = {
      L"Material", L"PartNumber", L"Mass", L"Purchased",
      L"Supplier", L"Revision",   L"Cost", L"Approved"};
  GroupShape group;
  group.name = L"Group " + std::to_wstring(index);
  for (std::size_t j = 0; j < kAttributesPerGroup; ++j) {
    AttributeShape& attribute = group.attributes[j];
    attribute.name = kNames[j];
    attribute.type = static_cast<std::int32_t>(1 + (index + j) % 4);
    const auto field = static_cast<unsigned>(j);
    switch (attribute.type) {
      case 1:
        attribute.text = index % 10 == 3 ? L"St\u00e4hle \u00d8 " + std::to_wstring(index)
                                         : L"Steel S" + std::to_wstring(index % 1000);
        break;
      case 2:
        attribute.integer = static_cast<int>(Mix(index * 64 + field) % 2000000) - 1000000;
        break;
      case 3:
        attribute.real = Real(index, field);
        break;
      default:
        attribute.boolean = Chance(index, field, 50);
        break;
    }
  }
  return group;
}

// ---- codec workloads ----------------------------------------------------------------------

// The small records a host writes and reads one per model object, besides the standard
// workloads: validation records of one solid item, and of a curve, a surface and a solid item,
// every value specified; UDA records of one and of two groups of five attributes.
inline std::vector<ItemShape> SmallValidationShapes(std::size_t items) {
  static constexpr ItemKind kThree[] = {ItemKind::kCurve, ItemKind::kSurface, ItemKind::kSolid};
  std::vector<ItemShape> shapes;
  for (std::size_t i = 0; i < items; ++i) {
    ItemShape item = MakeItem(i);
    item.kind = items == 1 ? ItemKind::kSolid : kThree[i % 3];
    item.hasCentroid = item.hasFirst = item.hasSecond = true;
    shapes.push_back(item);
  }
  return shapes;
}

inline std::vector<GroupShape> SmallUdaShapes(std::size_t groups) {
  std::vector<GroupShape> shapes;
  for (std::size_t i = 0; i < groups; ++i) {
    shapes.push_back(MakeGroup(i));
    shapes.back().count = 5;
  }
  return shapes;
}

// FNV-1a over a text; 32 bits, so that it passes exactly through a benchmark counter.
inline std::uint32_t TextHash(const char* data, std::size_t size) {
  std::uint32_t hash = 2166136261u;
  for (std::size_t i = 0; i < size; ++i) {
    hash ^= static_cast<unsigned char>(data[i]);
    hash *= 16777619u;
  }
  return hash;
}

}  // namespace stepext_bench
