// Data strings come from files anyone can write. Every text below must either load cleanly or be
// refused with an archive_exception, and in both cases leave a record that can be inspected,
// saved and destroyed.

#include <gtest/gtest.h>

#include <boost/archive/archive_exception.hpp>
#include <boost/serialization/export.hpp>
#include <boost/serialization/extended_type_info_typeid.hpp>
#include <boost/serialization/singleton.hpp>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "STEPExtensionData/UDAExtensionData.hpp"
#include "STEPExtensionData/ValidationPropertiesExtensionData.hpp"
#include "support/LoadCheck.hpp"
#include "support/TestSupport.hpp"

using namespace VKR;
using namespace VKR::STEPExtensionData;

namespace {

const std::string kHeader = "22 serialization::archive 16 ";
const std::string kAssemblyKey = "47 STEPExtensionData::AssemblyValidationProperties";

enum class Kind { kValidation, kUda };
using stepext_test::LoadAndExercise;
using stepext_test::Outcome;

Outcome Load(Kind kind, const std::string& text, std::string* error = nullptr) {
  return kind == Kind::kValidation ? LoadAndExercise<ValidationPropertiesExtensionData>(text, error)
                                   : LoadAndExercise<UDAExtensionData>(text, error);
}

std::string RichValidationText() {
  ValidationPropertiesExtensionData record;
  auto* curve = new CurveGeomValidationProperties();
  curve->SetLength(12.5);
  curve->SetCentroid(Position(1, 2, 3));
  curve->SetIndependentGeometry(true);
  record.AddValidationProperties(curve);
  record.AddValidationProperties(nullptr);
  auto* solid = new SolidGeomValidationProperties();
  solid->SetVolume(8);
  solid->SetWettedArea(24);
  solid->SetLengthUnit(kUnitMillimeter);
  record.AddValidationProperties(solid);
  auto* points = new PointGeomValidationProperties();
  points->SetNumberOfPoints(42);
  points->SetCentroid(Position(-1, 0, 1));
  record.AddValidationProperties(points);
  auto* box = new BoundingBoxValidationProperties();
  box->SetBoundingBox(BoundingBox(Position(0, 0, 0), Position(1, 2, 3)));
  record.AddValidationProperties(box);
  auto* assembly = new AssemblyValidationProperties();
  assembly->SetNumberOfChildren(3);
  assembly->SetNotionalSolidsCentroid(Position(4, 5, 6));
  record.AddValidationProperties(assembly);
  record.AddValidationProperties(new SurfaceGeomValidationProperties());
  record.AddValidationProperties(new CurveGeomValidationProperties());
  return stepext_test::SaveText(record);
}

std::string RichUdaText() {
  UDAExtensionData record;
  auto* group = new UDAPropertyGroup();
  group->SetName(L"Material \u00e9");
  const std::vector<UserAttribute> attributes = [] {
    std::vector<UserAttribute> list(5);
    list[0].SetValueName(L"name");
    list[0].SetValue(L"steel S235");
    list[1].SetValueName(L"count");
    list[1].SetValue(-7);
    list[2].SetValueName(L"density");
    list[2].SetValue(7.85);
    list[3].SetValueName(L"coated");
    list[3].SetValue(true);
    list[4].SetValueName(L"");
    return list;
  }();
  for (const UserAttribute& attribute : attributes) group->AddItem(attribute);
  record.AddItem(group);
  record.AddItem(nullptr);
  auto* empty = new UDAPropertyGroup();
  record.AddItem(empty);
  return stepext_test::SaveText(record);
}

struct Sample {
  std::string name;
  Kind kind;
  std::string text;
};

// The generated texts and every fixture file of the test tree.
std::vector<Sample> Samples() {
  std::vector<Sample> samples = {
      {"empty validation", Kind::kValidation, kHeader + "0 0 1 1 0\n0 0 0 0 0"},
      {"empty uda", Kind::kUda, kHeader + "0 0 1 1 0\n0 0 0 0 0"},
      {"rich validation", Kind::kValidation, RichValidationText()},
      {"rich uda", Kind::kUda, RichUdaText()},
  };
  for (const auto& entry : std::filesystem::directory_iterator(STEPEXT_FIXTURE_DIR)) {
    const std::string file = entry.path().filename().string();
    if (file.rfind("validation_", 0) == 0) {
      samples.push_back({file, Kind::kValidation, stepext_test::ReadFixture(file)});
    } else if (file.rfind("uda_", 0) == 0) {
      samples.push_back({file, Kind::kUda, stepext_test::ReadFixture(file)});
    }
  }
  return samples;
}

// A text built to reach one check of the reader, and the reason that check gives; "" for the
// texts that must load.
struct Crafted {
  const char* attack;
  Kind kind;
  std::string text;
  const char* reason;
};

// A class exported in this process that is no validation item: its key is known to the type
// registry, but no pointer of a record may hold it.
struct ForeignExported {
  virtual ~ForeignExported() = default;
  template <class Archive>
  void serialize(Archive& /*archive*/, unsigned int /*version*/) {}
};

const std::string kUdaGroupStart = kHeader + "0 0 1 1 0\n0 0 0 1 0 ";
const std::string kValidationItemStart = kHeader + "0 0 1 1 0\n0 0 0 1 0 ";

}  // namespace

BOOST_CLASS_EXPORT_KEY2(ForeignExported, "ForeignExported")

TEST(HostileText, CraftedAttacksAreRefused) {
  // Registers the foreign key with the type registry, as any other library of the process could.
  static_cast<void>(boost::serialization::singleton<
                    boost::serialization::extended_type_info_typeid<ForeignExported>>::
                        get_const_instance());
  ASSERT_NE(boost::serialization::extended_type_info::find("ForeignExported"), nullptr);
  const char* const kClassId = "unregistered class - class id does not fit the pointer";
  const char* const kTracking = "input stream error-tracking flag does not match the class";
  const char* const kObjectId = "input stream error-object id out of sequence";
  const char* const kCount = "input stream error-element count exceeds the data left";
  const char* const kString = "input stream error-a string runs past the end of the data";
  const std::vector<Crafted> cases = {
      // Class ids outside the archive's class table.
      {"list class id -2", Kind::kValidation, kHeader + "0 0 -2 1 0\n0 0 0 0 0", kClassId},
      {"item class id -2", Kind::kValidation, kValidationItemStart + "-2 1 0\n1", kClassId},
      {"item class id -32768", Kind::kValidation, kValidationItemStart + "-32768", kClassId},
      {"group class id -3", Kind::kUda, kUdaGroupStart + "-3 1 0\n1 0 0 1 G 0 0 0 0 0 0",
       kClassId},
      // New class ids on pointers whose class is not polymorphic.
      {"list class id new", Kind::kValidation, kHeader + "0 0 2 1 0\n0 0 0 0 0", kClassId},
      {"list class id far", Kind::kValidation, kHeader + "0 0 300 1 0\n0 0 0 0 0", kClassId},
      {"group class id new", Kind::kUda, kUdaGroupStart + "4 1 0\n1 0 0 1 G 0 0 0 0 0 0",
       kClassId},
      {"item class id beyond new", Kind::kValidation,
       kValidationItemStart + "9 " + kAssemblyKey + " 0 0 0 0 1 0\n1 0 -1 0", kClassId},
      // Known classes that do not belong in the slot.
      {"item is the list class", Kind::kValidation, kValidationItemStart + "1\n1 0 0 0 0",
       kClassId},
      {"item is the vector base", Kind::kValidation, kValidationItemStart + "2 0 0 0 0",
       kClassId},
      {"item is the bare root class", Kind::kValidation, kValidationItemStart + "3 1 0\n1",
       kClassId},
      {"item is the record", Kind::kValidation, kValidationItemStart + "0", kClassId},
      {"group is the list class", Kind::kUda, kUdaGroupStart + "1\n1 0 0 0 0", kClassId},
      {"group is the record", Kind::kUda, kUdaGroupStart + "0 0 0", kClassId},
      // Export keys.
      {"unknown key", Kind::kValidation, kValidationItemStart + "4 5 Bogus 0 0 0 0 1 0\n1 0 -1 0",
       "unregistered class - Bogus"},
      {"key of no class", Kind::kValidation, kValidationItemStart + "4 0  0 0",
       "unregistered class - "},
      {"key of a class exported here that is no item", Kind::kValidation,
       kValidationItemStart + "4 15 ForeignExported 0 0 0 0 1 0\n1 0 -1 0",
       "unregistered class - ForeignExported"},
      {"key too long", Kind::kValidation,
       kValidationItemStart + "4 200 " + std::string(200, 'K') + " 0 0", "class name too long"},
      // The first item brings in classes 4 and 5, so 6 is the next new id and its key names a
      // class the archive already numbered.
      {"key of a class met before", Kind::kValidation,
       kValidationItemStart.substr(0, kValidationItemStart.size() - 4) + "2 0 4 " + kAssemblyKey +
           " 0 0 0 0 1 0\n1 0 -1 0 6 " + kAssemblyKey + " 0 0 0 -1 0",
       "unregistered class - STEPExtensionData::AssemblyValidationProperties"},
      // One object in two slots.
      {"item tracked although never tracked", Kind::kValidation,
       kValidationItemStart + "4 " + kAssemblyKey + " 1 0\n1 0 0 1 0\n2 0 -1 0", kTracking},
      {"list not tracked", Kind::kValidation, kHeader + "0 0 1 0 0 0 0 0 0", kTracking},
      {"record tracked", Kind::kValidation, kHeader + "1 0\n0 1 1 0\n1 0 0 0 0", kTracking},
      {"group referenced twice", Kind::kUda,
       kHeader + "0 0 1 1 0\n0 0 0 2 0 3 1 0\n1 0 0 1 G 0 0 0 0 0 0 3\n1", kObjectId},
      {"group object id forward", Kind::kUda, kUdaGroupStart + "3 1 0\n7 0 0 1 G 0 0 0 0 0 0",
       kObjectId},
      {"list refers to the record", Kind::kValidation,
       kHeader + "0 0 1 1 0\n0 0 0 1 0 4 " + kAssemblyKey + " 0 0 0 0 1 0\n0 0 -1 0", kObjectId},
      // Counts and lengths beyond the text. Three nulls take six characters with their
      // separators, so a count of 7 is one more than the text can hold.
      {"item count one above the text", Kind::kValidation,
       kHeader + "0 0 1 1 0\n0 0 0 7 0 -1 -1 -1", kCount},
      {"item count at the bound", Kind::kValidation, kHeader + "0 0 1 1 0\n0 0 0 6 0 -1 -1 -1",
       "input stream error"},
      {"item count forged", Kind::kValidation, kHeader + "0 0 1 1 0\n0 0 0 1000000000000 0",
       kCount},
      {"item count max", Kind::kValidation, kHeader + "0 0 1 1 0\n0 0 0 18446744073709551615 0",
       kCount},
      {"attribute count forged", Kind::kUda,
       kUdaGroupStart + "3 1 0\n1 0 0 1 G 0 0 0 0 4000000000 0", kCount},
      {"group name length forged", Kind::kUda, kUdaGroupStart + "3 1 0\n1 0 0 1000000000000000 G",
       kString},
      {"string value runs past the end", Kind::kUda,
       kUdaGroupStart + "3 1 0\n1 0 0 1 G 0 0 0 0 1 0 0 0 1 A 1 10 abc", kString},
      {"string value cut after its length", Kind::kUda,
       kUdaGroupStart + "3 1 0\n1 0 0 1 G 0 0 0 0 1 0 0 0 1 A 1 3", kString},
      // Still valid: other class versions, a null list, text after the record, the count edge.
      {"class versions other than 0", Kind::kValidation,
       kHeader + "0 7 1 1 3\n0 0 9 1 0 4 " + kAssemblyKey + " 0 2 0 5 1 4\n1 0 -1 0", ""},
      {"library version 3, whose lists have no item version", Kind::kValidation,
       "22 serialization::archive 3 0 0 1 1 0\n0 0 0 1 4 " + kAssemblyKey + " 0 0 0 0 1 0\n1 0 7 0",
       ""},
      {"null list", Kind::kValidation, kHeader + "0 0 -1", ""},
      {"null group list", Kind::kUda, kHeader + "0 0 -1", ""},
      {"trailing text", Kind::kUda, kHeader + "0 0 1 1 0\n0 0 0 0 0 and more", ""},
      {"item count at the edge of the text", Kind::kValidation,
       kHeader + "0 0 1 1 0\n0 0 0 3 0 -1 -1 -1", ""},
  };
  for (const Crafted& c : cases) {
    SCOPED_TRACE(c.attack);
    std::string error;
    const Outcome expected = *c.reason == '\0' ? Outcome::kLoads : Outcome::kRefused;
    EXPECT_EQ(Load(c.kind, c.text, &error), expected) << c.text;
    EXPECT_EQ(error, c.reason) << c.text;
  }
}

TEST(HostileText, SamplesLoad) {
  for (const Sample& sample : Samples()) {
    SCOPED_TRACE(sample.name);
    EXPECT_EQ(Load(sample.kind, sample.text), Outcome::kLoads);
  }
}

// Where the last token of a text starts: the record needs every token before it.
std::size_t LastTokenStart(const std::string& text) {
  const std::size_t end = text.find_last_not_of(" \n");
  if (end == std::string::npos) return 0;
  const std::size_t space = text.find_last_of(" \n", end);
  return space == std::string::npos ? 0 : space + 1;
}

// A text cut before its last token lacks a value and is refused; a cut inside or after the last
// token may still read as a complete record, which then saves and reloads unchanged.
TEST(HostileText, EveryTruncationIsRefusedOrComplete) {
  for (const Sample& sample : Samples()) {
    SCOPED_TRACE(sample.name);
    const std::size_t lastToken = LastTokenStart(sample.text);
    ASSERT_GT(lastToken, 0u);
    for (std::size_t length = 0; length < sample.text.size(); ++length) {
      const Outcome outcome = Load(sample.kind, sample.text.substr(0, length));
      if (length <= lastToken) {
        EXPECT_EQ(outcome, Outcome::kRefused) << "cut at " << length;
      } else {
        EXPECT_NE(outcome, Outcome::kBroken) << "cut at " << length;
      }
    }
  }
}

TEST(HostileText, EveryTokenReplaced) {
  const std::vector<std::string> replacements = {
      "-2", "-1", "0", "1", "4294967296", "99999999999999999999", "x"};
  for (const Sample& sample : Samples()) {
    SCOPED_TRACE(sample.name);
    // Token boundaries: runs of characters other than space and line feed.
    std::vector<std::pair<std::size_t, std::size_t>> tokens;
    for (std::size_t i = 0; i < sample.text.size();) {
      if (sample.text[i] == ' ' || sample.text[i] == '\n') {
        ++i;
        continue;
      }
      std::size_t end = i;
      while (end < sample.text.size() && sample.text[end] != ' ' && sample.text[end] != '\n') ++end;
      tokens.emplace_back(i, end - i);
      i = end;
    }
    for (const auto& [start, length] : tokens) {
      for (const std::string& replacement : replacements) {
        std::string text = sample.text;
        text.replace(start, length, replacement);
        EXPECT_NE(Load(sample.kind, text), Outcome::kBroken) << text;
      }
    }
  }
}
