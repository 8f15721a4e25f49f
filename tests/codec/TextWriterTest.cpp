// The library writes its data strings with a writer of its own, and reads the validation texts it
// writes with a reader of its own. The archive-based writer and reader they stand in for are the reference:
// over generated records of every class and value kind, null entries and class orders, over every
// text of the fixtures and fuzz corpora, and over cut and mutated texts, both must write the same
// bytes, and both must load the same records or refuse with the same error.

#include <gtest/gtest.h>

#include <boost/archive/archive_exception.hpp>
#include <cmath>
#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "STEPExtensionData/UDAExtensionData.hpp"
#include "vkr_api/Types.hpp"
#include "STEPExtensionData/ValidationPropertiesExtensionData.hpp"
#include "uda/UdaText.hpp"
#include "validation/ValidationText.hpp"

using namespace VKR;
using namespace VKR::STEPExtensionData;

namespace {

std::string Written(const ValidationPropertiesExtensionData& record) {
  return record.AsExtensionDataContent(kUnitMillimeter).Data().Value();
}
std::string Written(const UDAExtensionData& record) {
  return record.AsExtensionDataContent(kUnitMillimeter).Data().Value();
}
std::string Reference(const ValidationPropertiesExtensionData& record) {
  UTF8String data;
  detail::SaveValidationWithArchive(record, data);
  return data.Value();
}
std::string Reference(const UDAExtensionData& record) {
  UTF8String data;
  detail::SaveUdaWithArchive(record, data);
  return data.Value();
}

// Doubles at the edges of the format: signs of zero, denormals, the extremes, long mantissas.
double AnyDouble(std::mt19937_64& random) {
  static const double kEdges[] = {0.0,
                                  -0.0,
                                  1.0,
                                  -1.0,
                                  0.1,
                                  1.0 / 3.0,
                                  std::numeric_limits<double>::denorm_min(),
                                  -std::numeric_limits<double>::denorm_min(),
                                  std::numeric_limits<double>::min(),
                                  std::numeric_limits<double>::max(),
                                  -std::numeric_limits<double>::max(),
                                  std::numeric_limits<double>::epsilon(),
                                  1e-300,
                                  9.999999999999999e22,
                                  123456789012345678.0};
  const std::uint64_t pick = random() % 4;
  if (pick == 0) return kEdges[random() % (sizeof kEdges / sizeof kEdges[0])];
  if (pick == 1) return std::ldexp(static_cast<double>(random() % 1000000) - 500000.0,
                                   static_cast<int>(random() % 200) - 100);
  // Any finite bit pattern.
  for (;;) {
    const std::uint64_t bits = random();
    double value = 0;
    static_assert(sizeof value == sizeof bits);
    std::memcpy(&value, &bits, sizeof value);
    if (std::isfinite(value)) return value;
  }
}

Position AnyPoint(std::mt19937_64& random) {
  return Position(AnyDouble(random), AnyDouble(random), AnyDouble(random));
}

UnitTypeEnum AnyUnit(std::mt19937_64& random) {
  static const std::int32_t kUnits[] = {0, 1, 2, 3, 4, 5, -1, 1000, INT32_MIN, INT32_MAX};
  return static_cast<UnitTypeEnum>(kUnits[random() % (sizeof kUnits / sizeof kUnits[0])]);
}

bool Maybe(std::mt19937_64& random) { return random() % 2 == 0; }

template <class Item>
void Bounded(Item& item, std::mt19937_64& random) {
  if (Maybe(random)) item.SetCentroid(AnyPoint(random));
  item.SetIndependentGeometry(Maybe(random));
}

ValidationProperties* AnyItem(std::mt19937_64& random) {
  ValidationProperties* made = nullptr;
  switch (random() % 7) {
    case 0:
      return nullptr;
    case 1: {
      auto* item = new CurveGeomValidationProperties();
      Bounded(*item, random);
      if (Maybe(random)) item->SetLength(AnyDouble(random));
      made = item;
      break;
    }
    case 2: {
      auto* item = new SurfaceGeomValidationProperties();
      Bounded(*item, random);
      if (Maybe(random)) item->SetSurfaceArea(AnyDouble(random));
      made = item;
      break;
    }
    case 3: {
      auto* item = new SolidGeomValidationProperties();
      Bounded(*item, random);
      if (Maybe(random)) item->SetSurfaceArea(AnyDouble(random));
      if (Maybe(random)) item->SetVolume(AnyDouble(random));
      if (Maybe(random)) item->SetWettedArea(AnyDouble(random));
      made = item;
      break;
    }
    case 4: {
      auto* item = new PointGeomValidationProperties();
      item->SetNumberOfPoints(Maybe(random) ? random() : random() % 100);
      if (Maybe(random)) item->SetCentroid(AnyPoint(random));
      made = item;
      break;
    }
    case 5: {
      auto* item = new BoundingBoxValidationProperties();
      if (Maybe(random)) item->SetBoundingBox(BoundingBox(AnyPoint(random), AnyPoint(random)));
      made = item;
      break;
    }
    default: {
      auto* item = new AssemblyValidationProperties();
      item->SetNumberOfChildren(static_cast<int>(random()));
      if (Maybe(random)) item->SetNotionalSolidsCentroid(AnyPoint(random));
      made = item;
      break;
    }
  }
  static_cast<GeomValidationProperties*>(made)->SetLengthUnit(AnyUnit(random));
  return made;
}

// Names and values with nothing, ASCII, separators, non-ASCII and characters beyond the BMP.
const wchar_t* AnyText(std::mt19937_64& random) {
  static const wchar_t* const kTexts[] = {L"",         L"x",           L"two words",
                                          L"Ma\u00dfe", L"\u20ac 1 2 3", L"\U0001F600 end",
                                          L"a\nb",      L"  lead"};
  return kTexts[random() % (sizeof kTexts / sizeof kTexts[0])];
}

UserAttribute AnyAttribute(std::mt19937_64& random) {
  UserAttribute attribute;
  attribute.SetValueName(AnyText(random));
  switch (random() % 5) {
    case 0:
      attribute.SetValue(AnyText(random));
      break;
    case 1:
      attribute.SetValue(static_cast<int>(random()));
      break;
    case 2:
      attribute.SetValue(AnyDouble(random));
      break;
    case 3:
      attribute.SetValue(Maybe(random));
      break;
    default:
      break;  // no value
  }
  return attribute;
}

TEST(TextWriter, GeneratedValidationRecordsMatchTheArchiveWriter) {
  std::mt19937_64 random(20261223);
  for (int round = 0; round < 2000; ++round) {
    ValidationPropertiesExtensionData record;
    const std::uint64_t items = random() % 12;
    for (std::uint64_t i = 0; i < items; ++i) record.AddValidationProperties(AnyItem(random));
    ASSERT_EQ(Written(record), Reference(record)) << "round " << round;
  }
}

void AddAnyGroups(std::mt19937_64& random, UDAExtensionData& record) {
  const std::uint64_t groups = random() % 6;
  for (std::uint64_t g = 0; g < groups; ++g) {
    if (random() % 5 == 0) {
      record.AddItem(nullptr);
      continue;
    }
    auto* group = new UDAPropertyGroup();
    group->SetName(AnyText(random));
    const std::uint64_t attributes = random() % 7;
    for (std::uint64_t a = 0; a < attributes; ++a) group->AddItem(AnyAttribute(random));
    record.AddItem(group);
  }
}

TEST(TextWriter, GeneratedUdaRecordsMatchTheArchiveWriter) {
  std::mt19937_64 random(1223);
  for (int round = 0; round < 2000; ++round) {
    UDAExtensionData record;
    AddAnyGroups(random, record);
    ASSERT_EQ(Written(record), Reference(record)) << "round " << round;
  }
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Every text of the fixtures and the fuzz corpora that loads as a record is written back alike,
// whatever order of classes and values it holds.
TEST(TextWriter, EveryLoadableStoredTextIsWrittenAlike) {
  std::size_t compared = 0;
  for (const char* folder : {STEPEXT_FIXTURE_DIR, STEPEXT_CORPUS_DIR}) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
      if (!entry.is_regular_file()) continue;
      const std::string text = ReadFile(entry.path());
      if (text.find('\0') != std::string::npos) continue;
      SCOPED_TRACE(entry.path().string());
      ValidationPropertiesExtensionData validation;
      UDAExtensionData uda;
      const ExtensionDataContent content(UTF8String("x"), text.c_str(), kUnitMillimeter,
                                         ExtensionDataContent::kObjectPathDefault);
      try {
        validation.Init(content, false);
        EXPECT_EQ(Written(validation), Reference(validation));
        ++compared;
      } catch (const boost::archive::archive_exception&) {
      }
      try {
        uda.Init(content, false);
        EXPECT_EQ(Written(uda), Reference(uda));
        ++compared;
      } catch (const boost::archive::archive_exception&) {
      }
    }
  }
  EXPECT_GT(compared, 100u);  // the corpora hold hundreds of loadable texts
}

// The outcome of a load: "ok" and the record's text, or the error's code and message. The record
// is saved whatever happened, since a refused load leaves what it read.
template <class Record, class LoadFn>
std::string Outcome(const std::string& text, LoadFn load) {
  Record record;
  std::string outcome;
  try {
    load(record, UTF8String(text.c_str()));
    outcome = "ok";
  } catch (const boost::archive::archive_exception& error) {
    outcome = std::to_string(error.code) + " " + error.what();
  }
  return outcome + " | " + Written(record);
}

void ExpectReadAlike(const std::string& text) {
  const auto viaInit = [](auto& record, const UTF8String& data) {
    record.Init(ExtensionDataContent(record.GetExtensionDataTypeId(), data, kUnitMillimeter,
                                     ExtensionDataContent::kObjectPathDefault),
                false);
  };
  EXPECT_EQ(Outcome<ValidationPropertiesExtensionData>(text, viaInit),
            Outcome<ValidationPropertiesExtensionData>(text, detail::LoadValidationWithArchive))
      << text;
  EXPECT_EQ(Outcome<UDAExtensionData>(text, viaInit),
            Outcome<UDAExtensionData>(text, detail::LoadUdaWithArchive))
      << text;
}

TEST(TextReader, GeneratedRecordsLoadAsWithTheArchiveReader) {
  std::mt19937_64 random(77);
  for (int round = 0; round < 500; ++round) {
    ValidationPropertiesExtensionData validation;
    const std::uint64_t items = random() % 8;
    for (std::uint64_t i = 0; i < items; ++i) validation.AddValidationProperties(AnyItem(random));
    ExpectReadAlike(Written(validation));
    UDAExtensionData uda;
    AddAnyGroups(random, uda);
    ExpectReadAlike(Written(uda));
  }
}

// Every stored text, every cut of the fixtures, and every token of the fixtures replaced by
// numbers at the edges of the reader's rules and by text: loaded alike, refused alike.
TEST(TextReader, StoredCutAndMutatedTextsLoadAsWithTheArchiveReader) {
  std::vector<std::string> fixtures;
  for (const char* folder : {STEPEXT_FIXTURE_DIR, STEPEXT_CORPUS_DIR}) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
      if (!entry.is_regular_file()) continue;
      const std::string text = ReadFile(entry.path());
      if (text.find('\0') != std::string::npos) continue;
      ExpectReadAlike(text);
      if (std::string(folder) == STEPEXT_FIXTURE_DIR) fixtures.push_back(text);
    }
  }
  const std::vector<std::string> replacements = {"-2", "-1", "0", "1", "+1", "01", "2147483648",
                                                 "4294967296", "1e999", "1e-999", "inf", "nan",
                                                 "x", "0x10", "1.5"};
  for (const std::string& text : fixtures) {
    for (std::size_t length = 0; length < text.size(); ++length) ExpectReadAlike(text.substr(0, length));
    for (std::size_t start = 0; start < text.size();) {
      if (text[start] == ' ' || text[start] == '\n') {
        ++start;
        continue;
      }
      std::size_t end = text.find_first_of(" \n", start);
      if (end == std::string::npos) end = text.size();
      for (const std::string& replacement : replacements) {
        std::string mutated = text;
        mutated.replace(start, end - start, replacement);
        ExpectReadAlike(mutated);
      }
      start = end;
    }
    ExpectReadAlike(text + " and more");
    ExpectReadAlike(text + "\n");
  }
}

TEST(TextWriter, NonFiniteDoublesAreRefusedAsBefore) {
  for (const double bad : {std::nan(""), std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity()}) {
    ValidationPropertiesExtensionData record;
    auto* curve = new CurveGeomValidationProperties();
    curve->SetLength(bad);
    record.AddValidationProperties(curve);
    std::string written;
    std::string reference;
    try {
      Written(record);
    } catch (const boost::archive::archive_exception& error) {
      written = std::to_string(error.code) + error.what();
    }
    try {
      Reference(record);
    } catch (const boost::archive::archive_exception& error) {
      reference = std::to_string(error.code) + error.what();
    }
    EXPECT_FALSE(written.empty());
    EXPECT_EQ(written, reference);
  }
}

}  // namespace
