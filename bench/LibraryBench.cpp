// Save and Load of the library's two records over the benchmark workloads.
//
// Save is AsExtensionDataContent of a record read from its text, Load is Init (without
// transform and unit) into a new record; making and destroying records are not timed. Each
// benchmark also measures one call with the counting allocator and reports the text's size and
// hash.
//
// Extra argument: --write-reference rewrites the reference texts in bench/reference/ from what
// the library writes now, instead of checking them.

#include <cstdio>
#include <memory>
#include <string>

#include "BenchSupport.hpp"
#include "STEPExtensionData/UDAExtensionData.hpp"
#include "STEPExtensionData/ValidationPropertiesExtensionData.hpp"

using namespace VKR;
using namespace VKR::STEPExtensionData;

namespace stepext_bench {
namespace {

Position ToPosition(const PositionShape& p) { return Position(p.x, p.y, p.z); }

void SetBounded(BoundedGeomValidationProperties& item, const ItemShape& shape) {
  if (shape.hasCentroid) item.SetCentroid(ToPosition(shape.centroid));
  item.SetIndependentGeometry(shape.independent);
}

ValidationProperties* MakeLibraryItem(const ItemShape& shape) {
  std::unique_ptr<GeomValidationProperties> made;
  switch (shape.kind) {
    case ItemKind::kNull:
      return nullptr;
    case ItemKind::kCurve: {
      auto item = std::make_unique<CurveGeomValidationProperties>();
      SetBounded(*item, shape);
      if (shape.hasFirst) item->SetLength(shape.first);
      made = std::move(item);
      break;
    }
    case ItemKind::kSurface: {
      auto item = std::make_unique<SurfaceGeomValidationProperties>();
      SetBounded(*item, shape);
      if (shape.hasFirst) item->SetSurfaceArea(shape.first);
      made = std::move(item);
      break;
    }
    case ItemKind::kSolid: {
      auto item = std::make_unique<SolidGeomValidationProperties>();
      SetBounded(*item, shape);
      if (shape.hasFirst) item->SetVolume(shape.first);
      if (shape.hasSecond) item->SetWettedArea(shape.second);
      made = std::move(item);
      break;
    }
    case ItemKind::kPoint: {
      auto item = std::make_unique<PointGeomValidationProperties>();
      item->SetNumberOfPoints(shape.points);
      if (shape.hasCentroid) item->SetCentroid(ToPosition(shape.centroid));
      made = std::move(item);
      break;
    }
    case ItemKind::kBox: {
      auto item = std::make_unique<BoundingBoxValidationProperties>();
      item->SetBoundingBox(BoundingBox(ToPosition(shape.boxMin), ToPosition(shape.boxMax)));
      made = std::move(item);
      break;
    }
    case ItemKind::kAssembly: {
      auto item = std::make_unique<AssemblyValidationProperties>();
      item->SetNumberOfChildren(shape.children);
      if (shape.hasCentroid) item->SetNotionalSolidsCentroid(ToPosition(shape.centroid));
      made = std::move(item);
      break;
    }
  }
  made->SetLengthUnit(static_cast<UnitTypeEnum>(shape.unit));
  return made.release();
}

std::unique_ptr<ValidationPropertiesExtensionData> MakeValidationRecord(std::size_t n) {
  auto record = std::make_unique<ValidationPropertiesExtensionData>();
  for (std::size_t i = 0; i < n; ++i) record->AddValidationProperties(MakeLibraryItem(MakeItem(i)));
  return record;
}

UDAPropertyGroup* MakeLibraryGroup(const GroupShape& shape) {
  auto group = std::make_unique<UDAPropertyGroup>();
  group->SetName(UTF16String(shape.name.c_str()));
  for (const AttributeShape& a : shape.attributes) {
    UserAttribute attribute;
    attribute.SetValueName(UTF16String(a.name.c_str()));
    switch (a.type) {
      case 1:
        attribute.SetValue(UTF16String(a.text.c_str()));
        break;
      case 2:
        attribute.SetValue(a.integer);
        break;
      case 3:
        attribute.SetValue(a.real);
        break;
      default:
        attribute.SetValue(a.boolean);
        break;
    }
    group->AddItem(attribute);
  }
  return group.release();
}

std::unique_ptr<UDAExtensionData> MakeUdaRecord(std::size_t n) {
  auto record = std::make_unique<UDAExtensionData>();
  for (std::size_t i = 0; i < n; ++i) record->AddItem(MakeLibraryGroup(MakeGroup(i)));
  return record;
}

std::size_t EntryCount(const ValidationPropertiesExtensionData& record) { return record.Size(); }
std::size_t EntryCount(const UDAExtensionData& record) { return record.ItemCount(); }

std::string TextOf(const ExtensionDataContent& content) { return content.Data().Value(); }

// The record a Save benchmark writes: built through the API, then read back from its own text.
// How a newly built graph lies in memory depends on the code that built it, which cannot be
// the same in the two binaries (the host builds lists by appending, one entry at a time); a
// graph that Load has built lies as the reading code placed it, on both sides alike.
template <class Record>
std::unique_ptr<Record> Reloaded(std::unique_ptr<Record> built) {
  const ExtensionDataContent content = built->AsExtensionDataContent(kUnitMillimeter);
  built.reset();
  auto loaded = std::make_unique<Record>();
  loaded->Init(content, false);
  return loaded;
}

template <class Record>
void Save(benchmark::State& state, const Record& record) {
  {
    MemoryProbe probe;
    const ExtensionDataContent content = record.AsExtensionDataContent(kUnitMillimeter);
    probe.Stop();
    ReportText(state, TextOf(content));
    ReportMemory(state, probe);
  }
  for (auto _ : state) {
    const ExtensionDataContent content = record.AsExtensionDataContent(kUnitMillimeter);
    benchmark::DoNotOptimize(&content);
  }
  ReportItems(state);
}

template <class Record>
void Load(benchmark::State& state, const ExtensionDataContent& content) {
  const auto n = static_cast<std::size_t>(state.range(0));
  {
    auto record = std::make_unique<Record>();
    MemoryProbe probe;
    record->Init(content, false);
    probe.Stop();
    if (EntryCount(*record) != n) {
      state.SkipWithError("the record loaded back has another number of entries");
      return;
    }
    ReportText(state, TextOf(content));
    ReportMemory(state, probe);
  }
  for (auto _ : state) {
    state.PauseTiming();
    auto record = std::make_unique<Record>();
    state.ResumeTiming();
    record->Init(content, false);
    benchmark::DoNotOptimize(record.get());
    state.PauseTiming();
    record.reset();
    state.ResumeTiming();
  }
  ReportItems(state);
}

void ValidationSave(benchmark::State& state) {
  Save(state, *Reloaded(MakeValidationRecord(static_cast<std::size_t>(state.range(0)))));
}

void ValidationLoad(benchmark::State& state) {
  const ExtensionDataContent content =
      MakeValidationRecord(static_cast<std::size_t>(state.range(0)))
          ->AsExtensionDataContent(kUnitMillimeter);
  Load<ValidationPropertiesExtensionData>(state, content);
}

void UdaSave(benchmark::State& state) {
  Save(state, *Reloaded(MakeUdaRecord(static_cast<std::size_t>(state.range(0)))));
}

void UdaLoad(benchmark::State& state) {
  const ExtensionDataContent content = MakeUdaRecord(static_cast<std::size_t>(state.range(0)))
                                           ->AsExtensionDataContent(kUnitMillimeter);
  Load<UDAExtensionData>(state, content);
}

// The reference text of a record, written or checked; the text must also load back into a
// record that writes it again unchanged.
template <class Record>
bool CheckReference(const char* name, const Record& record, bool write) {
  const ExtensionDataContent content = record.AsExtensionDataContent(kUnitMillimeter);
  const std::string text = TextOf(content);
  if (write) {
    std::FILE* const file = std::fopen(ReferencePath(name).c_str(), "wb");
    if (file == nullptr || std::fwrite(text.data(), 1, text.size(), file) != text.size()) {
      std::fprintf(stderr, "cannot write %s\n", ReferencePath(name).c_str());
      if (file) std::fclose(file);
      return false;
    }
    std::fclose(file);
  } else if (!MatchesReference(name, text)) {
    return false;
  }
  Record loaded;
  loaded.Init(content, false);
  if (TextOf(loaded.AsExtensionDataContent(kUnitMillimeter)) != text) {
    std::fprintf(stderr, "%s: the library does not write its own text back unchanged\n", name);
    return false;
  }
  return true;
}

bool CheckReferences(bool write) {
  return CheckReference("validation.txt", *MakeValidationRecord(kReferenceItems), write) &&
         CheckReference("uda.txt", *MakeUdaRecord(kReferenceGroups), write);
}

}  // namespace
}  // namespace stepext_bench

int main(int argc, char** argv) {
  using namespace stepext_bench;
  benchmark::Initialize(&argc, argv);
  bool write = false;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--write-reference") {
      write = true;
    } else {
      std::fprintf(stderr, "unknown argument %s\n", argv[i]);
      return 2;
    }
  }
  if (!CheckReferences(write)) return 1;
  if (write) return 0;
  ForEachSize(benchmark::RegisterBenchmark("ValidationSave", ValidationSave));
  ForEachSize(benchmark::RegisterBenchmark("ValidationLoad", ValidationLoad));
  ForEachSize(benchmark::RegisterBenchmark("UdaSave", UdaSave));
  ForEachSize(benchmark::RegisterBenchmark("UdaLoad", UdaLoad));
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
