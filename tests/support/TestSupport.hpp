#pragma once
// Helpers shared by the test binaries.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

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

// The message of an exception of type Error thrown by body, or "" when none was thrown. Any
// other exception passes through, and so fails the test.
template <class Error = std::exception, class Body>
std::string ErrorOf(Body&& body) {
  try {
    body();
  } catch (const Error& error) {
    return error.what();
  }
  return "";
}

// ItemAt past the end of a record or a group throws the same error whether assertions are on
// or off, after asking for the switch.
template <class List>
void ExpectOutOfRange(const List& list, std::size_t index) {
  const bool enabled = VKR::AssertOption::IsAssertEnabled();
  for (const bool setting : {true, false}) {
    VKR::AssertOption::SetAssertEnabled(setting);
    const std::uint64_t queries = VKR::AssertOption::QueryCount();
    try {
      static_cast<void>(list.ItemAt(index));
      ADD_FAILURE() << "ItemAt(" << index << ") did not throw";
    } catch (const std::out_of_range& error) {
      EXPECT_STREQ(error.what(), "invalid vector<T> subscript");
    }
    EXPECT_GT(VKR::AssertOption::QueryCount(), queries);
  }
  VKR::AssertOption::SetAssertEnabled(enabled);
}

// A data string that is refused before a record reads any of its own content (in the archive
// header or the record's preamble), and the archive error it is refused with.
struct RefusedHeader {
  const char* why;
  std::string text;
  std::string error;
};

// Every such text the tests know, for records of any kind.
const std::vector<RefusedHeader>& RefusedHeaders();

}  // namespace stepext_test
