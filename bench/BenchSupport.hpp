#pragma once
// What both benchmark binaries share besides the workloads: the reference texts that prove the
// two write the same bytes, and the counters every benchmark reports.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "CountingAllocator.hpp"
#include "Workload.hpp"

namespace stepext_bench {

inline std::string ReferencePath(const char* name) {
  return std::string(STEPEXT_BENCH_REFERENCE_DIR) + "/" + name;
}

inline bool ReadFile(const std::string& path, std::string& text) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return true;
}

// True when text equals the reference file byte for byte; says where they part otherwise.
inline bool MatchesReference(const char* name, const std::string& text) {
  std::string expected;
  const std::string path = ReferencePath(name);
  if (!ReadFile(path, expected)) {
    std::fprintf(stderr, "cannot read %s\n", path.c_str());
    return false;
  }
  if (expected == text) return true;
  std::size_t at = 0;
  while (at < expected.size() && at < text.size() && expected[at] == text[at]) ++at;
  std::fprintf(stderr, "%s: this binary's text differs from the reference at byte %zu\n",
               path.c_str(), at);
  return false;
}

// Figures of one measured call, reported as counters next to the times. The hash and size of the
// text let the comparison script check that both binaries wrote the same bytes at every N.
inline void ReportText(benchmark::State& state, const std::string& text) {
  state.counters["text_bytes"] = static_cast<double>(text.size());
  state.counters["text_hash"] = static_cast<double>(TextHash(text.data(), text.size()));
}

inline void ReportMemory(benchmark::State& state, const MemoryProbe& probe) {
  if (!CountingEnabled()) return;
  state.counters["peak_bytes"] = static_cast<double>(probe.PeakExtra());
  state.counters["retained_bytes"] = static_cast<double>(probe.Retained());
  state.counters["allocations"] = static_cast<double>(probe.Allocations());
}

// Allocations of one counted call, and those of them the call did not leave allocated: for
// Save, the blocks besides the text it hands over; for Load, besides the objects the record keeps.
template <class Call>
inline void ReportAllocations(benchmark::State& state, Call call) {
  const std::size_t blocksBefore = stepext_alloc::LiveBlocks();
  MemoryProbe probe;
  call();
  probe.Stop();
  const std::size_t blocksAfter = stepext_alloc::LiveBlocks();
  const std::size_t kept = blocksAfter > blocksBefore ? blocksAfter - blocksBefore : 0;
  ReportMemory(state, probe);
  state.counters["allocations_not_kept"] = static_cast<double>(probe.Allocations() - kept);
}

// Owns object until the program ends, for what registered benchmarks share.
template <class T>
T* KeptUntilExit(std::unique_ptr<T> object) {
  static std::vector<std::unique_ptr<T>> kept;
  kept.push_back(std::move(object));
  return kept.back().get();
}

// Times load(record) into a new Record per iteration. With aside set, the record is made and
// destroyed outside the timing (a large record); otherwise inside it, as a host does per object,
// since pausing the timer would cost more than loading a small record.
template <class Record, class LoadFn>
void TimeLoads(benchmark::State& state, bool aside, LoadFn load) {
  for (auto _ : state) {
    if (aside) {
      state.PauseTiming();
      auto record = std::make_unique<Record>();
      state.ResumeTiming();
      load(*record);
      benchmark::DoNotOptimize(record.get());
      state.PauseTiming();
      record.reset();
      state.ResumeTiming();
    } else {
      Record record;
      load(record);
      benchmark::DoNotOptimize(&record);
    }
  }
}

inline void ReportItems(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["n"] = static_cast<double>(state.range(0));
}

template <class Registration>
void ForEachSize(Registration* benchmark) {
  for (const std::int64_t n : kSizes) benchmark->Arg(n);
  benchmark->Unit(benchmark::kMillisecond);
}

}  // namespace stepext_bench
