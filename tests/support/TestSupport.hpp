#pragma once
// Helpers shared by the test binaries.

#include <memory>
#include <string>

#include "STEPExtensionData/BaseExtensionData.hpp"

namespace stepext_test {

// The data string a record saves.
std::string SaveText(const VKR::STEPExtensionData::BaseExtensionData& record,
                     VKR::UnitTypeEnum unit = VKR::kUnitUnspecified);

// Loads text into record through Init, with the content's transform and unit applied or not.
void LoadText(VKR::STEPExtensionData::BaseExtensionData& record, const std::string& text,
              bool applyTransformAndUnit = false);

// A content holding text under the record's type id, optionally placed by a transform.
VKR::ExtensionDataContent MakeContent(const VKR::STEPExtensionData::BaseExtensionData& record,
                                      const std::string& text,
                                      VKR::UnitTypeEnum unit = VKR::kUnitUnspecified);

// Saves record and loads the text into a new record of the same class; the text is returned
// through savedText when asked for.
template <class Record>
std::unique_ptr<Record> RoundTrip(const Record& record, std::string* savedText = nullptr) {
  const std::string text = SaveText(record);
  if (savedText) *savedText = text;
  auto loaded = std::make_unique<Record>();
  LoadText(*loaded, text);
  return loaded;
}

// A file of tests/fixtures, byte for byte.
std::string ReadFixture(const std::string& name);

// The message of an exception thrown by body, or "" when none was thrown.
template <class Body>
std::string ErrorOf(Body&& body) {
  try {
    body();
  } catch (const std::exception& error) {
    return error.what();
  }
  return "";
}

}  // namespace stepext_test
