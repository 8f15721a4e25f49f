// Save and Load of the library's two records over the benchmark workloads.
//
// Save is AsExtensionDataContent of a record read from its text, Load is Init (without
// transform and unit) into a new record; making and destroying records are not timed. The
// Codec benchmarks time Save and Load themselves, through the library's own text writer and
// reader and through the archive-based ones they replace, on small and large records. Each
// benchmark also measures one call with the counting allocator and reports the text's size and
// hash.
//
// Extra argument: --write-reference rewrites the reference texts in bench/reference/ from what
// the library writes now, instead of checking them.

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.hpp"
#include "STEPExtensionData/UDAExtensionData.hpp"
#include "STEPExtensionData/ValidationPropertiesExtensionData.hpp"
#include "uda/UdaText.hpp"
#include "validation/ValidationText.hpp"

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
  for (std::size_t j = 0; j < shape.count; ++j) {
    const AttributeShape& a = shape.attributes[j];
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
  TimeLoads<Record>(state, true, [&](Record& record) { record.Init(content, false); });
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

// The library's own text writer and reader against its archive-based ones, the reference they
// replace, on the same records in the same run: Save into a host string, Load into a record.

enum class Path { kOwn, kArchive };

// A record whose Save and Load, which the host reaches through Init and AsExtensionDataContent,
// the benchmarks call directly, as they call the archive-based ones.
template <class Record>
struct Exposed : Record {
  using Record::Load;
  using Record::Save;
};

void SaveWith(Path path, const Exposed<ValidationPropertiesExtensionData>& record, UTF8String& data) {
  if (path == Path::kOwn) {
    record.Save(data);
  } else {
    detail::SaveValidationWithArchive(record, data);
  }
}
void SaveWith(Path path, const Exposed<UDAExtensionData>& record, UTF8String& data) {
  if (path == Path::kOwn) {
    record.Save(data);
  } else {
    detail::SaveUdaWithArchive(record, data);
  }
}
void LoadWith(Path path, Exposed<ValidationPropertiesExtensionData>& record, const UTF8String& data) {
  if (path == Path::kOwn) {
    record.Load(data);
  } else {
    detail::LoadValidationWithArchive(record, data);
  }
}
void LoadWith(Path path, Exposed<UDAExtensionData>& record, const UTF8String& data) {
  if (path == Path::kOwn) {
    record.Load(data);
  } else {
    detail::LoadUdaWithArchive(record, data);
  }
}

template <class Record>
void CodecSave(benchmark::State& state, const Record& record, Path path) {
  UTF8String data;
  SaveWith(path, record, data);
  ReportText(state, data.Value());
  const std::size_t bytes = std::strlen(data.Value());
  ReportAllocations(state, [&] {
    UTF8String fresh;
    SaveWith(path, record, fresh);
    benchmark::DoNotOptimize(&fresh);
  });
  for (auto _ : state) {
    SaveWith(path, record, data);
    benchmark::DoNotOptimize(&data);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

// Load into a new record, made and destroyed outside the timing for a large record only.
template <class Record>
void CodecLoad(benchmark::State& state, const UTF8String& data, Path path, bool large) {
  ReportText(state, data.Value());
  const std::size_t bytes = std::strlen(data.Value());
  {
    Record record;
    ReportAllocations(state, [&] { LoadWith(path, record, data); });
  }
  TimeLoads<Record>(state, large, [&](Record& record) { LoadWith(path, record, data); });
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

std::unique_ptr<ValidationPropertiesExtensionData> ValidationRecordOf(
    const std::vector<ItemShape>& shapes) {
  auto record = std::make_unique<ValidationPropertiesExtensionData>();
  for (const ItemShape& shape : shapes) record->AddValidationProperties(MakeLibraryItem(shape));
  return record;
}

std::unique_ptr<UDAExtensionData> UdaRecordOf(const std::vector<GroupShape>& shapes) {
  auto record = std::make_unique<UDAExtensionData>();
  for (const GroupShape& shape : shapes) record->AddItem(MakeLibraryGroup(shape));
  return record;
}

// One workload of the Codec benchmarks, built the first time one of its benchmarks runs, so
// that a run of a few benchmarks builds only their records; kept until the program ends.
template <class Built>
struct CodecCase {
  std::function<std::unique_ptr<Built>()> make;
  std::unique_ptr<Exposed<Built>> record;  // read from its text, as the other Save benchmarks'
  UTF8String data;

  void Ready() {
    if (record) return;
    std::unique_ptr<Built> built = make();
    record = std::make_unique<Exposed<Built>>();
    record->Init(built->AsExtensionDataContent(kUnitMillimeter), false);
    built.reset();
    record->Save(data);
  }
};

template <class Built>
void RegisterCodec(const std::string& workload, std::function<std::unique_ptr<Built>()> make,
                   bool large) {
  using Record = Exposed<Built>;
  auto made = std::make_unique<CodecCase<Built>>();
  made->make = std::move(make);
  CodecCase<Built>* const codec = KeptUntilExit(std::move(made));
  const auto unit = large ? benchmark::kMillisecond : benchmark::kNanosecond;
  for (const Path path : {Path::kOwn, Path::kArchive}) {
    const std::string suffix = path == Path::kOwn ? "/own" : "/archive";
    benchmark::RegisterBenchmark(("CodecSave/" + workload + suffix).c_str(),
                                 [codec, path](benchmark::State& state) {
                                   codec->Ready();
                                   CodecSave(state, *codec->record, path);
                                 })
        ->Unit(unit);
    benchmark::RegisterBenchmark(("CodecLoad/" + workload + suffix).c_str(),
                                 [codec, path, large](benchmark::State& state) {
                                   codec->Ready();
                                   CodecLoad<Record>(state, codec->data, path, large);
                                 })
        ->Unit(unit);
  }
}

void RegisterCodecBenchmarks() {
  using Validation = ValidationPropertiesExtensionData;
  for (const std::size_t items : {1, 3}) {
    RegisterCodec<Validation>("validation_" + std::to_string(items),
                              [items] { return ValidationRecordOf(SmallValidationShapes(items)); },
                              false);
  }
  for (const std::size_t groups : {1, 2}) {
    RegisterCodec<UDAExtensionData>("uda_" + std::to_string(groups) + "x5",
                                    [groups] { return UdaRecordOf(SmallUdaShapes(groups)); },
                                    false);
  }
  for (const std::size_t n : {1000, 10000, 100000, 1000000}) {
    RegisterCodec<Validation>("validation_" + std::to_string(n),
                              [n] { return MakeValidationRecord(n); }, true);
    RegisterCodec<UDAExtensionData>("uda_" + std::to_string(n), [n] { return MakeUdaRecord(n); },
                                    true);
  }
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
  RegisterCodecBenchmarks();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
