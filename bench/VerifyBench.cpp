// verify's time per file: RecomputeFile (the reader's pass, the translator's transfer of the
// geometry with its assembly structure, and the global properties and exact boxes of every
// target's shapes) on each of the four NIST files, and the reader's pass alone for comparison.
// Unlike the reader's benchmark this reads from disk: OCCT's translator reads a path.

#include <benchmark/benchmark.h>

#include <string>

#include "STEPExtensionData/STEP/StepReader.hpp"
#include "STEPExtensionData/STEP/StepVerify.hpp"

namespace {

namespace STEP = VKR::STEPExtensionData::STEP;

const char* const kFiles[] = {"nist_ctc_01_asme1_ap203.stp", "nist_ctc_02_asme1_ap242-e2.stp",
                              "nist_ctc_04_asme1_ap242-e1.stp", "nist_ftc_07_asme1_ap242-e2.stp"};

std::string PathOf(const benchmark::State& state) {
  return std::string(STEPEXT_BENCH_NIST_DIR) + "/" + kFiles[state.range(0)];
}

void Verify(benchmark::State& state) {
  const std::string path = PathOf(state);
  state.SetLabel(kFiles[state.range(0)]);
  for (auto _ : state) {
    STEP::VerifyResult result = STEP::RecomputeFile(path);
    benchmark::DoNotOptimize(result.computed.data());
  }
}

void ReadOnly(benchmark::State& state) {
  const std::string path = PathOf(state);
  state.SetLabel(kFiles[state.range(0)]);
  for (auto _ : state) {
    STEP::ReadResult result = STEP::ReadFile(path);
    benchmark::DoNotOptimize(result.targets.data());
  }
}

BENCHMARK(Verify)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadOnly)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
