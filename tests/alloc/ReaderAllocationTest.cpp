// The library's own reader of the data strings under allocation failure. Texts the reader takes
// itself (the fixtures: every item class, a null entry, UDA groups of every value type) are read
// with their first, second, third ... allocation failing. Each failure surfaces as std::bad_alloc
// (or the stream error of an archive that swallowed it), leaks nothing, and leaves a record whose
// values read, which saves alike through both writers, loads back what it saves and destroys.

#include <gtest/gtest.h>

#include <boost/archive/archive_exception.hpp>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>
#include <new>
#include <string>

#include "AllocationHook.hpp"
#include "FailureSweep.hpp"
#include "STEPExtensionData/UDAExtensionData.hpp"
#include "STEPExtensionData/ValidationPropertiesExtensionData.hpp"
#include "support/Exercise.hpp"
#include "uda/UdaText.hpp"
#include "validation/ValidationText.hpp"

using namespace VKR;
using namespace VKR::STEPExtensionData;

namespace {

// The records with their Load and Save in reach.
class ValidationRecord : public ValidationPropertiesExtensionData {
public:
  using ValidationPropertiesExtensionData::Load;
  using ValidationPropertiesExtensionData::Save;
};
class UdaRecord : public UDAExtensionData {
public:
  using UDAExtensionData::Load;
  using UDAExtensionData::Save;
};

std::string ReadFixture(const char* name) {
  std::ifstream stream(std::string(STEPEXT_FIXTURE_DIR) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

std::string ArchiveText(const ValidationPropertiesExtensionData& record) {
  UTF8String data;
  detail::SaveValidationWithArchive(record, data);
  return data.Value();
}
std::string ArchiveText(const UDAExtensionData& record) {
  UTF8String data;
  detail::SaveUdaWithArchive(record, data);
  return data.Value();
}

using stepext_alloc_test::Outcome;
using stepext_alloc_test::RunFailing;
using stepext_alloc_test::Sweep;

// A record left by a read, failed or not: its values read, it is transformed, both writers save it
// alike, what they save loads back to the same text, and it is destroyed by the caller.
template <class Record>
void ExpectUsable(Record& record) {
  stepext_test::Exercise(record);
  record.TransformBy(Transf::Translation(1, 2, 3));
  record.SetLengthUnit(kUnitMeter);
  const std::string saved = ArchiveText(record);
  UTF8String own;
  record.Save(own);
  EXPECT_EQ(std::string(own.Value()), saved);
  Record again;
  again.Load(UTF8String(saved.c_str()));
  EXPECT_EQ(ArchiveText(again), saved);
}

const char* const kValidationText = "validation_all_classes.txt";
const char* const kUdaText = "uda_all_types.txt";

// The reader takes these texts itself: it reads them, and they save back unchanged.
TEST(ReaderAllocationFailure, TheLibrarysReaderTakesTheFixtures) {
  const std::string text = ReadFixture(kValidationText);
  ValidationRecord record;
  ASSERT_TRUE(detail::ReadValidationText(text.c_str(), text.size(), record));
  EXPECT_EQ(ArchiveText(record), text);
  stepext_test::Exercise(record);
  const std::string udaText = ReadFixture(kUdaText);
  UdaRecord uda;
  ASSERT_TRUE(detail::ReadUdaText(udaText.c_str(), udaText.size(), uda));
  EXPECT_EQ(ArchiveText(uda), udaText);
}

// Straight through the reader: a failure throws; a read that completes has taken the whole text.
template <class Record, class Read>
void SweepReader(const std::string& text, Read read) {
  Sweep([&](std::size_t n) {
    Record record;
    bool taken = false;
    const Outcome outcome =
        RunFailing(n, [&] { taken = read(text.c_str(), text.size(), record); });
    if (!outcome.threw) {
      EXPECT_TRUE(taken) << "the text was handed on with allocation " << n << " failing";
      EXPECT_EQ(ArchiveText(record), text);
    }
    ExpectUsable(record);
    return outcome;
  });
}

TEST(ReaderAllocationFailure, TheReaderThrowsBadAllocAndLeavesADisposableRecord) {
  SweepReader<ValidationRecord>(
      ReadFixture(kValidationText),
      [](const char* text, std::size_t size, ValidationPropertiesExtensionData& record) {
        return detail::ReadValidationText(text, size, record);
      });
  SweepReader<UdaRecord>(ReadFixture(kUdaText),
                         [](const char* text, std::size_t size, UDAExtensionData& record) {
                           return detail::ReadUdaText(text, size, record);
                         });
}

// Through Load, which takes the library's reader for these texts, into a new record and into
// one that holds entries already: a completed load holds the text, a failed one a usable record.
template <class Record>
void SweepLoad(const std::string& text, bool prefilled) {
  Sweep([&](std::size_t n) {
    Record record;
    if (prefilled) record.Load(UTF8String(text.c_str()));
    const UTF8String data(text.c_str());
    const Outcome outcome = RunFailing(n, [&] { record.Load(data); });
    if (!outcome.threw) {
      EXPECT_EQ(ArchiveText(record), text);
    }
    ExpectUsable(record);
    return outcome;
  });
}

TEST(ReaderAllocationFailure, LoadOfTheFixturesThrowsBadAllocAndLeavesAUsableRecord) {
  for (const bool prefilled : {false, true}) {
    SCOPED_TRACE(prefilled ? "into a filled record" : "into a new record");
    SweepLoad<ValidationRecord>(ReadFixture(kValidationText), prefilled);
    SweepLoad<UdaRecord>(ReadFixture(kUdaText), prefilled);
  }
}

}  // namespace
