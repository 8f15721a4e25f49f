#include "support/TestSupport.hpp"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace stepext_test {

std::string SaveText(const VKR::STEPExtensionData::BaseExtensionData& record,
                     VKR::UnitTypeEnum unit) {
  return record.AsExtensionDataContent(unit).Data().Value();
}

VKR::ExtensionDataContent MakeContent(const VKR::STEPExtensionData::BaseExtensionData& record,
                                      const std::string& text, VKR::UnitTypeEnum unit) {
  return VKR::ExtensionDataContent(record.GetExtensionDataTypeId(), text.c_str(), unit,
                                   VKR::ExtensionDataContent::kObjectPathDefault);
}

void LoadText(VKR::STEPExtensionData::BaseExtensionData& record, const std::string& text,
              bool applyTransformAndUnit) {
  record.Init(MakeContent(record, text), applyTransformAndUnit);
}

std::string ReadFixture(const std::string& name) {
  std::ifstream file(std::string(STEPEXT_FIXTURE_DIR) + "/" + name, std::ios::binary);
  if (!file) throw std::runtime_error("missing fixture " + name);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

const std::vector<RefusedHeader>& RefusedHeaders() {
  // An empty validation or UDA record after the header.
  static const std::string body = " 0 0 1 1 0\n0 0 0 0 0";
  static const std::vector<RefusedHeader> texts = {
      {"empty", "", "input stream error"},
      {"blanks", "   ", "input stream error"},
      {"not a number", "hello", "input stream error"},
      {"a letter before the length", "x22 serialization::archive 16", "input stream error"},
      {"no version", "22 serialization::archive", "input stream error"},
      {"version not a number", "22 serialization::archive x", "input stream error"},
      {"version past 16 bits", "22 serialization::archive 65536" + body, "input stream error"},
      {"cut in the record preamble", "22 serialization::archive 16 0", "input stream error"},
      {"last letter changed", "22 serialization::archivX 16" + body, "invalid signature"},
      {"other last letter", "22 serialization::archivf 16" + body, "invalid signature"},
      {"shorter length, shorter text", "21 serialization::archiv 16" + body, "invalid signature"},
      {"longer length, two blanks", "23 serialization::archive  16" + body, "invalid signature"},
      {"longer length, one blank", "23 serialization::archive 16" + body, "invalid signature"},
      {"length past the text", "1000000000000000 serialization::archive 16", "invalid signature"},
      {"largest length", "18446744073709551615 x", "invalid signature"},
      {"signature cut", "22 serialization::arch", "invalid signature"},
      {"newer version", "22 serialization::archive 17" + body, "unsupported version"},
  };
  return texts;
}

}  // namespace stepext_test
