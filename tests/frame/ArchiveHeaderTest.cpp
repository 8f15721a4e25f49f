// The header every data string begins with, written and read through a record.

#include <gtest/gtest.h>

#include <boost/archive/archive_exception.hpp>
#include <clocale>
#include <locale>
#include <string>

#include "STEPExtensionData/UDAExtensionData.hpp"
#include "STEPExtensionData/ValidationPropertiesExtensionData.hpp"
#include "support/TestSupport.hpp"

using namespace VKR;
using namespace VKR::STEPExtensionData;
using stepext_test::ErrorOf;

namespace {

const std::string kEmptyBody = " 0 0 1 1 0\n0 0 0 0 0";

std::string WithVersion(const std::string& version) {
  return "22 serialization::archive " + version + kEmptyBody;
}

std::string LoadError(const std::string& text) {
  ValidationPropertiesExtensionData record;
  return ErrorOf([&] { stepext_test::LoadText(record, text); });
}

// Groups digits in threes with a separator, like many national locales do.
struct GroupingPunct : std::numpunct<char> {
  char do_thousands_sep() const override { return '.'; }
  char do_decimal_point() const override { return ','; }
  std::string do_grouping() const override { return "\3"; }
};

}  // namespace

// One assembly with 7 children. Up to library version 3 a list has no item version after its
// count, so the body differs by version and only a reader that takes the header's version reads it.
TEST(ArchiveHeader, EveryVersionUpToSixteenLoads) {
  for (int version = 0; version <= 16; ++version) {
    SCOPED_TRACE(version);
    const std::string itemVersion = version <= 3 ? "" : "0 ";
    const std::string text = "22 serialization::archive " + std::to_string(version) +
                             " 0 0 1 1 0\n0 0 0 1 " + itemVersion +
                             "4 47 STEPExtensionData::AssemblyValidationProperties 0 0 0 0 1 0\n"
                             "1 0 7 0";
    ValidationPropertiesExtensionData record;
    ASSERT_EQ(ErrorOf([&] { stepext_test::LoadText(record, text); }), "");
    ASSERT_EQ(record.Size(), 1u);
    const auto* assembly =
        dynamic_cast<const AssemblyValidationProperties*>(record.ValidationPropertiesAt(0));
    ASSERT_NE(assembly, nullptr);
    EXPECT_EQ(assembly->NumberOfChildren(), 7);
    EXPECT_EQ(LoadError(WithVersion(std::to_string(version))), "");
  }
}

TEST(ArchiveHeader, NewerVersionsAreRefused) {
  for (const char* version : {"17", "18", "19", "65535"}) {
    SCOPED_TRACE(version);
    EXPECT_EQ(LoadError(WithVersion(version)), "unsupported version");
  }
}

TEST(ArchiveHeader, WrongSignaturesAreRefusedWithoutLargeAllocation) {
  for (const stepext_test::RefusedHeader& c : stepext_test::RefusedHeaders()) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(LoadError(c.text), c.error);
  }
}

TEST(ArchiveHeader, RefusalsCarryTheArchiveErrorCodes) {
  ValidationPropertiesExtensionData record;
  try {
    stepext_test::LoadText(record, WithVersion("17"));
    FAIL() << "no exception";
  } catch (const boost::archive::archive_exception& error) {
    EXPECT_EQ(error.code, boost::archive::archive_exception::unsupported_version);
  }
}

TEST(ArchiveHeader, EveryRecordWritesVersionSixteen) {
  ValidationPropertiesExtensionData validation;
  UDAExtensionData uda;
  EXPECT_EQ(stepext_test::SaveText(validation), WithVersion("16"));
  EXPECT_EQ(stepext_test::SaveText(uda), WithVersion("16"));
}

TEST(ArchiveHeader, GlobalLocaleChangesNoByte) {
  ValidationPropertiesExtensionData record;
  auto* assembly = new AssemblyValidationProperties();
  assembly->SetNumberOfChildren(1234567);
  assembly->SetNotionalSolidsCentroid(Position(1234.5, -0.25, 1e300));
  record.AddValidationProperties(assembly);
  const std::string classic = stepext_test::SaveText(record);

  const std::locale previous =
      std::locale::global(std::locale(std::locale::classic(), new GroupingPunct));
  std::string grouped;
  std::unique_ptr<ValidationPropertiesExtensionData> loaded;
  try {
    grouped = stepext_test::SaveText(record);
    loaded = stepext_test::RoundTrip(record);
  } catch (...) {
    std::locale::global(previous);
    throw;
  }
  std::locale::global(previous);
  EXPECT_EQ(grouped, classic);
  ASSERT_EQ(loaded->Size(), 1u);
  const auto* item =
      dynamic_cast<const AssemblyValidationProperties*>(loaded->ValidationPropertiesAt(0));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->NumberOfChildren(), 1234567);
}

TEST(ArchiveHeader, GermanLocaleChangesNoByteWhenInstalled) {
  std::locale german;
  try {
    german = std::locale("de_DE.UTF-8");
  } catch (const std::runtime_error&) {
    GTEST_SKIP() << "de_DE.UTF-8 is not installed";
  }
  ValidationPropertiesExtensionData record;
  auto* curve = new CurveGeomValidationProperties();
  curve->SetLength(12345.678);
  record.AddValidationProperties(curve);
  const std::string classic = stepext_test::SaveText(record);
  const std::locale previous = std::locale::global(german);
  const std::string text = stepext_test::SaveText(record);
  std::locale::global(previous);
  EXPECT_EQ(text, classic);
}
