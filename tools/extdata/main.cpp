// extdata: shows, converts, packs, checks and compares extension data contents.

#include <CLI/CLI.hpp>
#include <cmath>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "Compare.hpp"
#include "Input.hpp"
#include "Json.hpp"
#include "RecordJson.hpp"
#include "Show.hpp"
#include "Text.hpp"
#ifdef EXTDATA_WITH_STEP
#include "Step.hpp"
#include "StepCompare.hpp"
#endif

#ifdef EXTDATA_WITH_VERIFY
#include "Verify.hpp"
#endif

namespace {

using namespace extdata;

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// A usage error found after parsing, such as a limit out of range.
struct UsageError {
  std::string message;
};

std::string DisplayName(const std::string& path) { return path == "-" ? "<stdin>" : path; }

void PrintError(const std::string& path, const std::string& message) {
  std::cerr << "extdata: " << OneLine(DisplayName(path) + ": " + message) << "\n";
}

std::optional<Kind> KindOption(const std::string& type) {
  if (type.empty()) return std::nullopt;
  return KindFromName(type);
}

LoadedRecord Load(const std::string& path, std::optional<Kind> kind) {
  return LoadRecord(ReadInput(path), kind);
}

int RunShow(const std::string& path, const std::string& type) {
  const std::string text = ReadInput(path);
#ifdef EXTDATA_WITH_STEP
  if (IsStepText(text)) {
    auto result = ReadStepText(text);
    ShowStep(DisplayName(path), result, std::cout);
    return kExitOk;
  }
#endif
  const LoadedRecord record = LoadRecord(text, KindOption(type));
  ShowRecord(record, std::cout);
  return kExitOk;
}

int RunJson(const std::string& path, const std::string& type) {
  const std::string text = ReadInput(path);
#ifdef EXTDATA_WITH_STEP
  if (IsStepText(text)) {
    auto result = ReadStepText(text);
    std::cout << DumpJson(StepToJson(path, result)) << "\n";
    return kExitOk;
  }
#endif
  const LoadedRecord record = LoadRecord(text, KindOption(type));
  std::cout << DumpJson(RecordToJson(record)) << "\n";
  return kExitOk;
}

int RunPack(const std::string& path, bool raw) {
  const PackedRecord packed = PackRecord(ParseJson(ReadInput(path)));
  if (raw)
    std::cout << packed.data;  // exactly the data string, as a file of it holds it
  else
    std::cout << DumpJson(EnvelopeToJson(packed)) << "\n";
  return kExitOk;
}

int RunCheck(const std::vector<std::string>& paths, const std::string& type) {
  int status = kExitOk;
  for (const std::string& path : paths) {
    try {
      const std::string text = ReadInput(path);
#ifdef EXTDATA_WITH_STEP
      if (IsStepText(text)) {
        const auto result = ReadStepText(text);
        std::cout << DisplayName(path) << ": ";
        CheckStep(result, std::cout);
        continue;
      }
#endif
      const LoadedRecord record = LoadRecord(text, KindOption(type));
      std::cout << DisplayName(path) << ": ok, ";
      if (record.ambiguous)
        std::cout << "empty list (validation or uda record)\n";
      else if (record.kind == Kind::kValidation)
        std::cout << "validation record, " << record.validation->Size()
                  << (record.validation->Size() == 1 ? " item\n" : " items\n");
      else
        std::cout << "uda record, " << record.uda->ItemCount()
                  << (record.uda->ItemCount() == 1 ? " group\n" : " groups\n");
    } catch (const std::exception& error) {
      std::cout.flush();
      PrintError(path, error.what());
      status = kExitFailed;
    }
  }
  return status;
}

// A per-property limit NAME=VALUE: a percentage for relative measures ("0.1%" or "0.1"), a
// distance in A's unit for points and box corners.
void AddPropertyLimit(const std::string& text, CompareLimits& limits) {
  const std::size_t equals = text.find('=');
  const std::string name = text.substr(0, equals);
  const auto known = LimitableProperties().find(name);
  if (equals == std::string::npos || known == LimitableProperties().end()) {
    std::string names;
    for (const auto& entry : LimitableProperties()) names += (names.empty() ? "" : ", ") + entry.first;
    throw UsageError{"--limit " + Quote(text) + ": expected NAME=VALUE with NAME one of " + names};
  }
  std::string value = text.substr(equals + 1);
  const bool percent = !value.empty() && value.back() == '%';
  if (percent) value.pop_back();
  if (percent && !known->second)
    throw UsageError{"--limit " + name + ": a distance, in A's length unit, not a percentage"};
  double number = 0;
  std::size_t used = 0;
  try {
    number = std::stod(value, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (value.empty() || used != value.size() || !std::isfinite(number) || number < 0)
    throw UsageError{"--limit " + name + ": expected a " +
                     (known->second ? "percentage" : "distance") + " of 0 or more"};
  limits.properties[name] = known->second ? number / 100 : number;
}

int RunCompare(const std::string& pathA, const std::string& pathB, double relativePercent,
               std::optional<double> distance, const std::vector<std::string>& propertyLimits,
               bool noConvert, bool byIndex, bool asJson) {
  if (pathA == "-" && pathB == "-") throw UsageError{"only one of A and B can be stdin"};
  if (!std::isfinite(relativePercent) || relativePercent < 0)
    throw UsageError{"--rel: expected a percentage of 0 or more"};
  if (distance && (!std::isfinite(*distance) || *distance < 0))
    throw UsageError{"--abs: expected a distance of 0 or more"};
  CompareLimits limits;
  limits.relative = relativePercent / 100;
  limits.distance = distance;
  limits.convertUnits = !noConvert;
  limits.byIndex = byIndex;
  for (const std::string& limit : propertyLimits) AddPropertyLimit(limit, limits);
  std::string textA;
  std::string textB;
  const auto read = [](const std::string& path, std::string& text) {
    try {
      text = ReadInput(path);
      return true;
    } catch (const std::exception& error) {
      PrintError(path, error.what());
      return false;
    }
  };
  if (!read(pathA, textA) || !read(pathB, textB)) return kExitUsage;
#ifdef EXTDATA_WITH_STEP
  if (IsStepText(textA) || IsStepText(textB)) {
    if (!IsStepText(textA) || !IsStepText(textB))
      throw UsageError{"a STEP file compares only with a STEP file"};
    std::optional<VKR::STEPExtensionData::STEP::ReadResult> stepA;
    std::optional<VKR::STEPExtensionData::STEP::ReadResult> stepB;
    const auto readStep = [](const std::string& path, const std::string& text,
                             std::optional<VKR::STEPExtensionData::STEP::ReadResult>& result) {
      try {
        result = ReadStepText(text);
        return true;
      } catch (const std::exception& error) {
        PrintError(path, error.what());
        return false;
      }
    };
    if (!readStep(pathA, textA, stepA) || !readStep(pathB, textB, stepB)) return kExitUsage;
    const bool within = ComparePairs(DisplayName(pathA), DisplayName(pathB),
                                     PairStepTargets(*stepA, *stepB), limits, asJson, std::cout);
    return within ? kExitOk : kExitFailed;
  }
#endif
  std::optional<LoadedRecord> a;
  std::optional<LoadedRecord> b;
  const auto load = [](const std::string& path, const std::string& text,
                       std::optional<LoadedRecord>& record) {
    try {
      record = LoadRecord(text, std::nullopt);
      return true;
    } catch (const std::exception& error) {
      PrintError(path, error.what());
      return false;
    }
  };
  if (!load(pathA, textA, a) || !load(pathB, textB, b)) return kExitUsage;
  // An empty list reads as either kind: it takes the kind of the other side.
  if (a->ambiguous && !b->ambiguous && a->kind != b->kind) a = Load(pathA, b->kind);
  if (b->ambiguous && !a->ambiguous && a->kind != b->kind) b = Load(pathB, a->kind);
  if (a->kind != b->kind) {
    PrintError(pathB, std::string("a ") + KindName(b->kind) + " record, but A is a " +
                          KindName(a->kind) + " record");
    return kExitUsage;
  }
  const bool within = CompareRecords({DisplayName(pathA), &*a}, {DisplayName(pathB), &*b},
                                     limits, asJson, std::cout);
  return within ? kExitOk : kExitFailed;
}

#ifdef EXTDATA_WITH_STEP
int RunExtract(const std::string& path, const std::string& folder) {
  auto result = ReadStepText(ReadInput(path));
  ExtractStep(result, folder, std::cout);
  return kExitOk;
}
#endif

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{
      "Shows, converts, packs, checks and compares extension data contents: validation "
      "property records and user-defined attribute (uda) records. An input is a file holding "
      "either a JSON envelope {\"typeId\", \"lengthUnit\", \"data\"} or a bare data string; "
      "- reads stdin.",
      "extdata"};
  app.set_version_flag("--version", std::string("extdata ") + EXTDATA_VERSION);
  app.require_subcommand(1);
  const auto kinds = CLI::IsMember({"validation", "uda"});
  const char* typeHelp = "the kind of a bare data string; recognised from the text when left out";
  const char* fileHelp = "an envelope or a bare data string; - reads stdin";

  std::string file;
  std::string type;
  std::vector<std::string> files;
  bool raw = false;
  bool asJson = false;
  double relativePercent = 0.5;
  std::optional<double> distance;
  std::vector<std::string> propertyLimits;
  bool noConvert = false;
  bool byIndex = false;
  std::string fileB;

  CLI::App* show = app.add_subcommand("show", "Print the record as an indented tree.");
  show->add_option("FILE", file, fileHelp)->required();
  show->add_option("--type", type, typeHelp)->check(kinds);

  CLI::App* json = app.add_subcommand("json", "Print the record as JSON (the input of pack).");
  json->add_option("FILE", file, fileHelp)->required();
  json->add_option("--type", type, typeHelp)->check(kinds);

  CLI::App* pack = app.add_subcommand(
      "pack", "Build a record from its JSON and print its envelope (the reverse of json).");
  pack->add_option("FILE", file, "the record JSON; - reads stdin")->required();
  pack->add_flag("--raw", raw, "print only the data string, with no line feed after it");

  CLI::App* check = app.add_subcommand(
      "check", "Load each file and print ok or its error; fails unless every file loads.");
  check->add_option("FILES", files, "envelopes or bare data strings; - reads stdin")->required();
  check->add_option("--type", type, typeHelp)->check(kinds);

  CLI::App* compare = app.add_subcommand(
      "compare",
      "Compare two records of one kind: validation records item by item (items paired by class, "
      "then by order within the class; B converted into A's length unit), uda records group by "
      "group. Exit status 0: all within the limits, 1: some value is not, 2: usage or load "
      "error.");
  compare->add_option("A", file, "the reference record (envelope or bare data string)")->required();
  compare->add_option("B", fileB, "the record compared with it")->required();
  compare
      ->add_option("--rel", relativePercent,
                   "largest relative deviation of lengths, areas and volumes, in percent")
      ->capture_default_str();
  compare->add_option("--abs", distance,
                      "largest distance of centroids and box corners, in length units (default: "
                      "0.1% of the box diagonal where a box is known, otherwise 0.02)");
  compare->add_option("--limit", propertyLimits,
                      "the limit of one property, NAME=VALUE, repeatable: a percentage for "
                      "volume, surfaceArea, wettedArea and length (volume=0.1%), a distance for "
                      "centroid, notionalSolidsCentroid and boundingBox (centroid=0.05)");
  compare->add_flag("--no-convert", noConvert,
                    "compare values as stored: a different length unit fails on its own");
  compare->add_flag("--by-index", byIndex,
                    "pair items by their index instead of by class and order within the class");
  compare->add_flag("--json", asJson, "print a JSON report instead of the table");

#ifdef EXTDATA_WITH_STEP
  std::string folder;
  CLI::App* extract = app.add_subcommand(
      "extract", "Read a STEP file and write one envelope per record into DIR: "
                 "<entity>.validation.content.json and <entity>.uda.content.json.");
  extract->add_option("FILE", file, "a STEP file; - reads stdin")->required();
  extract->add_option("DIR", folder, "the folder to write into (made when missing)")->required();
#endif

#ifdef EXTDATA_WITH_VERIFY
  VerifyCommands verify(app);
#endif

  // CLI11 would take an unknown word for a missing subcommand.
  if (argc > 1 && argv[1][0] != '-') {
    const std::string word = argv[1];
    bool known = false;
    for (const CLI::App* subcommand : app.get_subcommands({})) known |= subcommand->get_name() == word;
    if (!known) {
      std::cerr << "extdata: unknown subcommand '" << OneLine(word) << "'\n";
      return kExitUsage;
    }
  }

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& help) {
    return app.exit(help);
  } catch (const CLI::CallForAllHelp& help) {
    return app.exit(help);
  } catch (const CLI::CallForVersion& version) {
    return app.exit(version);
  } catch (const CLI::ParseError& error) {
    std::cerr << "extdata: " << OneLine(error.what()) << " (see extdata --help)\n";
    return kExitUsage;
  }
#ifdef EXTDATA_WITH_VERIFY
  if (verify.Selected()) return verify.Run(std::cout, std::cerr);
#endif

  try {
    if (*check) return RunCheck(files, type);
    if (*compare)
      return RunCompare(file, fileB, relativePercent, distance, propertyLimits, noConvert, byIndex,
                        asJson);
    try {
      if (*show) return RunShow(file, type);
      if (*json) return RunJson(file, type);
      if (*pack) return RunPack(file, raw);
#ifdef EXTDATA_WITH_STEP
      if (*extract) return RunExtract(file, folder);
#endif
    } catch (const std::exception& error) {
      PrintError(file, error.what());
      return kExitFailed;
    }
  } catch (const UsageError& error) {
    std::cerr << "extdata: " << OneLine(error.message) << " (see extdata --help)\n";
    return kExitUsage;
  } catch (const std::exception& error) {
    std::cerr << "extdata: " << OneLine(error.what()) << "\n";
    return *compare ? kExitUsage : kExitFailed;
  }
  return kExitUsage;
}
