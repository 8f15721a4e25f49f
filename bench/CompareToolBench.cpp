// extdata compare of two large validation records, in each output format: the tool runs as a
// child process with its output into /dev/null, and each run reports the child's wall time and
// its peak resident memory. The records are made once at start-up: N solid items in A, and the
// same items in B with every volume 1% larger, so that one value in six fails and every row
// is printed.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "STEPExtensionData/ValidationPropertiesExtensionData.hpp"

using namespace VKR;
using namespace VKR::STEPExtensionData;

namespace {

// Writes both records once per size and returns their paths. A child process makes them, so that
// this process stays small: a child's peak memory as the kernel reports it includes the peak of
// the process it was forked from.
void Write(std::size_t items, const std::string& pathA, const std::string& pathB);

std::pair<std::string, std::string> Inputs(std::size_t items) {
  static std::map<std::size_t, std::pair<std::string, std::string>> made;
  auto found = made.find(items);
  if (found != made.end()) return found->second;
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("extdata-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  std::pair<std::string, std::string> paths{
      (folder / (std::to_string(items) + "-a.txt")).string(),
      (folder / (std::to_string(items) + "-b.txt")).string()};
  const pid_t child = fork();
  if (child == 0) {
    Write(items, paths.first, paths.second);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  made[items] = paths;
  return paths;
}

void Write(std::size_t items, const std::string& pathA, const std::string& pathB) {
  for (const bool drifted : {false, true}) {
    ValidationPropertiesExtensionData record;
    for (std::size_t i = 0; i < items; ++i) {
      auto item = std::make_unique<SolidGeomValidationProperties>();
      item->SetLengthUnit(kUnitMillimeter);
      item->SetCentroid(Position(static_cast<double>(i), 2.5, -1.0));
      item->SetSurfaceArea(100.0 + static_cast<double>(i));
      item->SetVolume((1000.0 + static_cast<double>(i)) * (drifted ? 1.01 : 1.0));
      record.AddValidationProperties(std::move(item));
    }
    std::ofstream(drifted ? pathB : pathA, std::ios::binary)
        << record.AsExtensionDataContent(kUnitMillimeter).Data().Value();
  }
}

struct ChildRun {
  double seconds;
  long peakKiB;
  int status;
};

ChildRun Run(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return {seconds, usage.ru_maxrss, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

void Compare(benchmark::State& state, const char* format) {
  const auto [a, b] = Inputs(static_cast<std::size_t>(state.range(0)));
  long peak = 0;
  for (auto _ : state) {
    const ChildRun run = Run({STEPEXT_BENCH_EXTDATA, "compare", "--format", format, a, b});
    if (run.status != 1) state.SkipWithError("compare did not report failing values");
    state.SetIterationTime(run.seconds);
    peak = std::max(peak, run.peakKiB);
  }
  state.counters["peak_RSS_MB"] = static_cast<double>(peak) / 1024.0;
  state.counters["items"] = static_cast<double>(state.range(0));
}

void CompareTable(benchmark::State& state) { Compare(state, "table"); }
void CompareJson(benchmark::State& state) { Compare(state, "json"); }
void CompareCsv(benchmark::State& state) { Compare(state, "csv"); }

}  // namespace

BENCHMARK(CompareTable)->Arg(1000)->Arg(200000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(CompareJson)->Arg(1000)->Arg(200000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(CompareCsv)->Arg(1000)->Arg(200000)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
