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

}  // namespace stepext_test
