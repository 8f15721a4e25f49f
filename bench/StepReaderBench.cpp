// Reading STEP files with the STEP reading component: ReadBuffer on a text held in memory, so
// that only the component's own work (Part 21 parsing by OCCT, the syntax check and the mapping)
// is timed, not the disk.
//
//   generated: a 4 MB file made at start-up by repeating property chains (a shape aspect with
//     a geometric validation property of four items, a grouped attribute definition of three
//     attributes and a single attribute), every one of them read;
//   nist_ctc_02: the largest NIST model (2 MB), mostly geometry and PMI, few properties.
//
// OcctParse/... times Open CASCADE's Part 21 parser alone, as the component calls it (no schema,
// every instance kept with its raw parameters); the component's own time is the difference.

#include <benchmark/benchmark.h>

#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_PrinterOStream.hxx>
#include <StepData_Protocol.hxx>
#include <StepData_StepModel.hxx>
#include <StepFile_Read.hxx>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "STEPExtensionData/STEP/StepReader.hpp"

namespace {

using VKR::STEPExtensionData::STEP::ReadBuffer;

std::string GeneratedFile(std::size_t targetBytes) {
  std::string text =
      "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION(('benchmark'),'2;1');\n"
      "FILE_NAME('generated.stp','2026-01-01T00:00:00',(''),(''),'','','');\n"
      "FILE_SCHEMA(('AP242_MANAGED_MODEL_BASED_3D_ENGINEERING_MIM_LF { 1 0 10303 442 1 1 4 }'));\nENDSEC;\nDATA;\n"
      "#1=APPLICATION_CONTEXT('managed model based 3d engineering');\n#2=PRODUCT_CONTEXT('',#1,'mechanical');\n"
      "#3=PRODUCT('P1','bracket','',(#2));\n#4=PRODUCT_DEFINITION_FORMATION('','',#3);\n"
      "#5=PRODUCT_DEFINITION_CONTEXT('part definition',#1,'design');\n#6=PRODUCT_DEFINITION('design','',#4,#5);\n"
      "#7=PRODUCT_DEFINITION_SHAPE('','',#6);\n#10=(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT(.MILLI.,.METRE.));\n"
      "#14=(GEOMETRIC_REPRESENTATION_CONTEXT(3)GLOBAL_UNIT_ASSIGNED_CONTEXT((#10))REPRESENTATION_CONTEXT('','3D'));\n"
      "#15=DERIVED_UNIT_ELEMENT(#10,2.);\n#16=DERIVED_UNIT((#15));\n#17=DERIVED_UNIT_ELEMENT(#10,3.);\n"
      "#18=DERIVED_UNIT((#17));\n";
  char line[2048];
  for (long n = 100; text.size() < targetBytes; n += 20) {
    const double x = static_cast<double>(n) * 0.125;
    std::snprintf(line, sizeof(line),
                  "#%ld=SHAPE_ASPECT('face %ld','',#7,.F.);\n"
                  "#%ld=PROPERTY_DEFINITION('geometric validation property','volume of face %ld',#%ld);\n"
                  "#%ld=PROPERTY_DEFINITION_REPRESENTATION(#%ld,#%ld);\n#%ld=REPRESENTATION('',(#%ld,#%ld,#%ld,#%ld),#14);\n",
                  n, n, n + 1, n, n, n + 2, n + 1, n + 3, n + 3, n + 4, n + 5, n + 6, n + 7);
    text += line;
    std::snprintf(line, sizeof(line),
                  "#%ld=MEASURE_REPRESENTATION_ITEM('volume measure',VOLUME_MEASURE(%.17g),#18);\n"
                  "#%ld=MEASURE_REPRESENTATION_ITEM('surface area measure',AREA_MEASURE(%.17g),#16);\n"
                  "#%ld=CARTESIAN_POINT('centre point',(%.17g,%.17g,%.17g));\n"
                  "#%ld=CARTESIAN_POINT('bounding box corner point',(%.17g,0.,0.));\n",
                  n + 4, x * x * x, n + 5, 6 * x * x, n + 6, x, -x, x / 3, n + 7, x);
    text += line;
    std::snprintf(line, sizeof(line),
                  "#%ld=PROPERTY_DEFINITION('user defined attributes','',#%ld);\n"
                  "#%ld=PROPERTY_DEFINITION_REPRESENTATION(#%ld,#%ld);\n#%ld=REPRESENTATION('Face data',(#%ld,#%ld,#%ld),#14);\n"
                  "#%ld=DESCRIPTIVE_REPRESENTATION_ITEM('finish','ground \\X2\\00E4\\X0\\');\n"
                  "#%ld=VALUE_REPRESENTATION_ITEM('index',COUNT_MEASURE(%ld));\n#%ld=BOOLEAN_REPRESENTATION_ITEM('inspected',.T.);\n"
                  "#%ld=PROPERTY_DEFINITION('roughness','user defined attribute',#%ld);\n"
                  "#%ld=PROPERTY_DEFINITION_REPRESENTATION(#%ld,#%ld);\n#%ld=REPRESENTATION('',(#%ld),#14);\n"
                  "#%ld=REAL_REPRESENTATION_ITEM('roughness',%.17g);\n",
                  n + 8, n, n + 9, n + 8, n + 10, n + 10, n + 11, n + 12, n + 13, n + 11, n + 12, n, n + 13,
                  n + 14, n, n + 15, n + 14, n + 16, n + 16, n + 17, n + 17, x / 100);
    text += line;
  }
  return text + "ENDSEC;\nEND-ISO-10303-21;\n";
}

std::string FileText(const std::string& path) {
  std::ifstream stream(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

void Read(benchmark::State& state, const std::string& text) {
  std::size_t targets = 0;
  for (auto _ : state) {
    auto result = ReadBuffer(text.data(), text.size());
    targets = result.targets.size();
    benchmark::DoNotOptimize(result);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["bytes"] = static_cast<double>(text.size());
  state.counters["targets"] = static_cast<double>(targets);
}

void OcctParse(benchmark::State& state, const std::string& text) {
  Message::DefaultMessenger()->RemovePrinters(STANDARD_TYPE(Message_PrinterOStream));
  for (auto _ : state) {
    std::istringstream stream(text);
    Handle(StepData_StepModel) model = new StepData_StepModel;
    Handle(StepData_Protocol) protocol = new StepData_Protocol;
    model->SetProtocol(protocol);
    if (StepFile_Read("input", &stream, model, protocol) != 0) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(model);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

}  // namespace

int main(int argc, char** argv) {
  const std::string generated = GeneratedFile(4u << 20);
  const std::string nist = FileText(STEPEXT_BENCH_NIST_DIR "/nist_ctc_02_asme1_ap242-e2.stp");
  benchmark::RegisterBenchmark("ReadBuffer/generated", Read, generated)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("OcctParse/generated", OcctParse, generated)->Unit(benchmark::kMillisecond);
  if (!nist.empty()) {
    benchmark::RegisterBenchmark("ReadBuffer/nist_ctc_02", Read, nist)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("OcctParse/nist_ctc_02", OcctParse, nist)->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
