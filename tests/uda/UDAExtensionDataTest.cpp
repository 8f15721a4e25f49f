#include <gtest/gtest.h>

#include <boost/archive/archive_exception.hpp>
#include <cfloat>
#include <climits>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "STEPExtensionData/UDAExtensionData.hpp"
#include "support/LoadCheck.hpp"
#include "support/TestSupport.hpp"
#include "uda/UdaTestHelpers.hpp"

using namespace VKR;
using namespace VKR::STEPExtensionData;
using boost::archive::archive_exception;
using uda_test::Attribute;
using uda_test::Describe;
using uda_test::NewGroup;
using stepext_test::ExpectOutOfRange;
using stepext_test::LoadAndExercise;
using stepext_test::Outcome;

namespace {

const std::string kEmptyText = "22 serialization::archive 16 0 0 1 1 0\n0 0 0 0 0";
const std::string kOneGroupText =
    "22 serialization::archive 16 0 0 1 1 0\n0 0 0 1 0 3 1 0\n1 0 0 1 G 0 0 0 0 1 0 0 0 1 A 2 5";
const std::string kNullListText = "22 serialization::archive 16 0 0 -1";

// Every value type, a non-ASCII and an empty string, two attributes of one name, a null
// entry, a group without a name and one without attributes.
void FillAllTypes(UDAExtensionData& record) {
  record.AddItem(NewGroup(
      L"Ma\u00dfe", {Attribute(L"Werkstoff", L"Stahl \u00e4\u00f6\u00fc \u20ac \U0001F600"),
                     Attribute(L"Notiz", L""), Attribute(L"Anzahl", -7), Attribute(L"Dichte", 0.1),
                     Attribute(L"beschichtet", true), Attribute(L"leer"), Attribute(L"dup", 1),
                     Attribute(L"dup", false)}));
  record.AddItem(nullptr);
  record.AddItem(NewGroup(L"", {Attribute(L"x", 2.5)}));
  record.AddItem(NewGroup(L"E"));
}

const std::vector<std::string> kAllTypes = {
    "Ma\u00dfe{Werkstoff=string:Stahl \u00e4\u00f6\u00fc \u20ac \U0001F600, Notiz=string:, "
    "Anzahl=int:-7, Dichte=double:" +
        uda_test::Bits(0.1) + ", beschichtet=bool:1, leer=none, dup=int:1, dup=bool:0}",
    "null",
    "{x=double:" + uda_test::Bits(2.5) + "}",
    "E{}",
};

// A record that holds groups before a load, so that a load must replace them.
std::unique_ptr<UDAExtensionData> HeldRecord() {
  auto record = std::make_unique<UDAExtensionData>();
  record->AddItem(NewGroup(L"held", {Attribute(L"s", L"held string")}));
  record->AddItem(nullptr);
  return record;
}

// Saves, loads into a new record and compares: entries, nulls, names, value types and values
// (doubles by their bits) come back, paths and sub-entity ids come back empty, and the loaded
// record saves the same text again.
void ExpectRoundTrip(const UDAExtensionData& record) {
  std::string text;
  const auto loaded = stepext_test::RoundTrip(record, &text);
  EXPECT_EQ(Describe(*loaded), Describe(record));
  ASSERT_EQ(loaded->ItemCount(), record.ItemCount());
  for (std::size_t i = 0; i < loaded->ItemCount(); ++i) {
    const UDAPropertyGroup* group = loaded->ItemAt(i);
    EXPECT_EQ(group == nullptr, record.ItemAt(i) == nullptr) << "entry " << i;
    if (group == nullptr) continue;
    EXPECT_EQ(group->Path(), IdSet()) << "entry " << i;
    EXPECT_STREQ(group->SubEntId().Value(), "") << "entry " << i;
  }
  EXPECT_EQ(stepext_test::SaveText(*loaded), text);
}

}  // namespace

// A copy would own the same groups twice.
static_assert(!std::is_copy_constructible_v<UDAExtensionData>, "a record owns its groups");
static_assert(!std::is_copy_assignable_v<UDAExtensionData>, "a record owns its groups");

TEST(UDAExtensionData, NewRecordIsEmptyWithItsTypeId) {
  UDAExtensionData record;
  EXPECT_EQ(record.ItemCount(), 0u);
  EXPECT_STREQ(record.GetExtensionDataTypeId().Value(), "F6F624B3-49A0-4D33-8D76-0982EF29EDC3");
  EXPECT_STREQ(UDAExtensionData::kExtensionDataTypeId.Value(),
               "F6F624B3-49A0-4D33-8D76-0982EF29EDC3");
  ExpectOutOfRange(record, 0);
}

TEST(UDAExtensionData, ItemAtReturnsTheStoredPointers) {
  UDAExtensionData record;
  UDAPropertyGroup* first = NewGroup(L"first");
  UDAPropertyGroup* second = NewGroup(L"second");
  record.AddItem(first);
  record.AddItem(nullptr);
  record.AddItem(second);
  ASSERT_EQ(record.ItemCount(), 3u);
  const std::uint64_t queries = AssertOption::QueryCount();
  EXPECT_EQ(record.ItemAt(0), first);
  EXPECT_EQ(record.ItemAt(1), nullptr);
  EXPECT_EQ(record.ItemAt(2), second);
  EXPECT_GT(AssertOption::QueryCount(), queries);
  ExpectOutOfRange(record, 3);
  // The caller changes the record's own group through the pointer.
  record.ItemAt(2)->AddItem(Attribute(L"A", 5));
  EXPECT_EQ(Describe(record), (std::vector<std::string>{"first{}", "null", "second{A=int:5}"}));
}

TEST(UDAExtensionData, SavesTheExactText) {
  struct Case {
    const char* name;
    std::function<void(UDAExtensionData&)> fill;
    std::string text;
    std::vector<std::string> groups;
  };
  const std::vector<Case> cases = {
      {"no groups", [](UDAExtensionData&) {}, kEmptyText, {}},
      {"one group",
       [](UDAExtensionData& r) { r.AddItem(NewGroup(L"G", {Attribute(L"A", 5)})); },
       kOneGroupText,
       {"G{A=int:5}"}},
      {"null entries only",
       [](UDAExtensionData& r) {
         r.AddItem(nullptr);
         r.AddItem(nullptr);
       },
       "22 serialization::archive 16 0 0 1 1 0\n0 0 0 2 0 -1 -1",
       {"null", "null"}},
      {"null before a group",
       [](UDAExtensionData& r) {
         r.AddItem(nullptr);
         r.AddItem(NewGroup(L"G"));
         r.AddItem(NewGroup(L"H"));
       },
       "22 serialization::archive 16 0 0 1 1 0\n0 0 0 3 0 -1 3 1 0\n1 0 0 1 G 0 0 0 0 0 0 3\n2 1 H "
       "0 0",
       {"null", "G{}", "H{}"}},
      {"every value type", FillAllTypes, stepext_test::ReadFixture("uda_all_types.txt"), kAllTypes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UDAExtensionData record;
    c.fill(record);
    EXPECT_EQ(stepext_test::SaveText(record), c.text);
    // Saving changes nothing: a second save writes the same text.
    EXPECT_EQ(stepext_test::SaveText(record), c.text);
    UDAExtensionData loaded;
    stepext_test::LoadText(loaded, c.text);
    EXPECT_EQ(Describe(loaded), c.groups);
    for (std::size_t i = 0; i < c.groups.size(); ++i) {
      EXPECT_EQ(loaded.ItemAt(i) == nullptr, c.groups[i] == "null") << "entry " << i;
    }
    EXPECT_EQ(stepext_test::SaveText(loaded), c.text);
  }
}

TEST(UDAExtensionData, RoundTripKeepsEverythingButPathAndSubEntId) {
  struct Case {
    const char* name;
    std::function<void(UDAExtensionData&)> fill;
  };
  const std::vector<Case> cases = {
      {"no groups", [](UDAExtensionData&) {}},
      {"every value type", FillAllTypes},
      {"extreme numbers",
       [](UDAExtensionData& r) {
         r.AddItem(NewGroup(
             L"N", {Attribute(L"i", INT_MIN), Attribute(L"i", INT_MAX), Attribute(L"i", 0),
                    Attribute(L"d", 0.1), Attribute(L"d", 1.0 / 3.0), Attribute(L"d", -0.0),
                    Attribute(L"d", 0.0), Attribute(L"d", DBL_MIN), Attribute(L"d", DBL_MAX),
                    Attribute(L"d", -DBL_MAX), Attribute(L"d", DBL_EPSILON),
                    Attribute(L"d", std::numeric_limits<double>::denorm_min()),
                    Attribute(L"d", -1.2345678901234567e-300), Attribute(L"d", 6.02214076e23),
                    Attribute(L"b", true), Attribute(L"b", false)}));
       }},
      {"texts that look like tokens",
       [](UDAExtensionData& r) {
         r.AddItem(NewGroup(L"3 1 0\n1", {Attribute(L" ", L" "), Attribute(L"\n", L"\n\n"),
                                          Attribute(L"-1", L"22 serialization::archive 16"),
                                          Attribute(L"", L""), Attribute(L"0 0", L"0  0")}));
       }},
      {"texts beyond ASCII",
       [](UDAExtensionData& r) {
         r.AddItem(NewGroup(L"\u0393\u03c1\u03bf\u03c5\u03c0",
                            {Attribute(L"\u540d\u524d", L"\u5024 \U0001F600\U0001D11E"),
                             Attribute(L"\u00e9", L"\u00e9\u0301")}));
       }},
      {"long text",
       [](UDAExtensionData& r) {
         const std::wstring text(5000, L'\u00fc');
         r.AddItem(NewGroup(L"L", {Attribute(L"t", text.c_str())}));
       }},
      {"same names everywhere",
       [](UDAExtensionData& r) {
         for (int i = 0; i < 3; ++i) {
           r.AddItem(
               NewGroup(L"same", {Attribute(L"x", i), Attribute(L"x", L"s"), Attribute(L"x")}));
         }
       }},
      {"nulls around groups",
       [](UDAExtensionData& r) {
         r.AddItem(nullptr);
         r.AddItem(NewGroup(L"G"));
         r.AddItem(nullptr);
         r.AddItem(nullptr);
         r.AddItem(NewGroup(L"H", {Attribute(L"a", 1)}));
         r.AddItem(nullptr);
       }},
      {"path and sub-entity id are not kept",
       [](UDAExtensionData& r) {
         UDAPropertyGroup* group = NewGroup(L"P", {Attribute(L"a", true)});
         group->SetPathAndSubEntId(IdSet{1, 2, 3}, "face-1");
         r.AddItem(group);
       }},
      {"many groups",
       [](UDAExtensionData& r) {
         for (int i = 0; i < 60; ++i) {
           if (i % 7 == 3) {
             r.AddItem(nullptr);
             continue;
           }
           UDAPropertyGroup* group = NewGroup(std::to_wstring(i).c_str());
           for (int k = 0; k < i % 5; ++k) group->AddItem(Attribute(L"k", i * 10 + k));
           r.AddItem(group);
         }
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UDAExtensionData record;
    c.fill(record);
    ExpectRoundTrip(record);
  }
}

TEST(UDAExtensionData, TransformAndUnitChangeNothing) {
  UDAExtensionData record;
  FillAllTypes(record);
  const std::string text = stepext_test::SaveText(record);
  record.TransformBy(Transf::Translation(1, 2, 3) * Transf::RotationZ(30) * Transf::Scale(-2));
  record.SetLengthUnit(kUnitInch);
  EXPECT_EQ(stepext_test::SaveText(record), text);

  ExtensionDataContent content = stepext_test::MakeContent(record, text, kUnitMeter);
  content.SetTransform(Matrix3d(Transf::Scale(3) * Transf::MirrorX()));
  UDAExtensionData applied;
  UDAExtensionData plain;
  applied.Init(content, true);
  plain.Init(content, false);
  EXPECT_EQ(Describe(applied), kAllTypes);
  EXPECT_EQ(Describe(plain), kAllTypes);
  EXPECT_EQ(stepext_test::SaveText(applied), text);
}

TEST(UDAExtensionData, AsExtensionDataContentCarriesTypeIdUnitAndSavedText) {
  uda_test::OpenRecord record;
  FillAllTypes(record);
  UTF8String saved;
  record.Save(saved);
  const ExtensionDataContent content = record.AsExtensionDataContent(kUnitFoot);
  EXPECT_STREQ(content.TypeId().Value(), "F6F624B3-49A0-4D33-8D76-0982EF29EDC3");
  EXPECT_EQ(content.LengthUnit(), kUnitFoot);
  EXPECT_STREQ(content.Data().Value(), saved.Value());
  EXPECT_EQ(std::string(saved.Value()), stepext_test::ReadFixture("uda_all_types.txt"));
}

TEST(UDAExtensionData, LoadingReplacesTheGroupsHeld) {
  // The groups held before are deleted: the leak checker sees any that are not.
  for (const std::string& text : {kOneGroupText, kEmptyText, kNullListText}) {
    SCOPED_TRACE(text);
    auto record = HeldRecord();
    record->AddItem(NewGroup(L"more"));
    stepext_test::LoadText(*record, text);
    const std::vector<std::string> expected =
        text == kOneGroupText ? std::vector<std::string>{"G{A=int:5}"} : std::vector<std::string>{};
    EXPECT_EQ(Describe(*record), expected);
    // A record loaded from a null list pointer is an ordinary empty record.
    if (text == kNullListText) {
      EXPECT_EQ(stepext_test::SaveText(*record), kEmptyText);
    }
    record->AddItem(NewGroup(L"after"));
    EXPECT_EQ(record->ItemCount(), expected.size() + 1);
  }
}

TEST(UDAExtensionData, BadHeaderLeavesTheRecordAsItWas) {
  for (const stepext_test::RefusedHeader& c : stepext_test::RefusedHeaders()) {
    SCOPED_TRACE(c.why);
    auto record = HeldRecord();
    UDAPropertyGroup* held = record->ItemAt(0);
    EXPECT_EQ(stepext_test::ErrorOf<archive_exception>(
                  [&] { stepext_test::LoadText(*record, c.text); }),
              c.error);
    ASSERT_EQ(record->ItemCount(), 2u);
    EXPECT_EQ(record->ItemAt(0), held);
    EXPECT_EQ(Describe(*record), (std::vector<std::string>{"held{s=string:held string}", "null"}));
  }
}

TEST(UDAExtensionData, SharedGroupObjectIsRefused) {
  // One group object named by two entries would be owned, and deleted, twice.
  const std::string start =
      "22 serialization::archive 16 0 0 1 1 0\n0 0 0 2 0 3 1 0\n1 0 0 1 G 0 0 0 0 0 0 ";
  const std::vector<std::string> texts = {
      start + "3\n1",          // a back-reference to the first group
      start + "3 1",           // the same, written as the archive writes references
      start + "3\n0",          // a reference to the list object, as a group
      start + "3\n3 1 H 0 0",  // an object id skipped
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    EXPECT_EQ(LoadAndExercise(*HeldRecord(), text), Outcome::kRefused);
  }
}

TEST(UDAExtensionData, TrackingFlagsOtherThanTheClassesOwnAreRefused) {
  struct Case {
    const char* flipped;
    std::string from;
    std::string to;
  };
  const std::vector<Case> cases = {
      {"record", "16 0 0 1 1 0", "16 1 0 1 1 0"},
      {"group list", "0 0 1 1 0\n0", "0 0 1 0 0\n0"},
      {"vector of groups", "\n0 0 0 1 0", "\n0 1 0 1 0"},
      {"group", "3 1 0\n1", "3 0 0\n1"},
      {"group name", "\n1 0 0 1 G", "\n1 1 0 1 G"},
      {"attribute list", "1 G 0 0 0 0 1 0", "1 G 1 0 0 0 1 0"},
      {"vector of attributes", "1 G 0 0 0 0 1 0", "1 G 0 0 1 0 1 0"},
      {"attribute", "1 0 0 0 1 A", "1 0 1 0 1 A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flipped);
    std::string text = kOneGroupText;
    const std::size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, c.from.size(), c.to);
    EXPECT_EQ(LoadAndExercise(*HeldRecord(), text), Outcome::kRefused) << text;
  }
}

TEST(UDAExtensionData, EveryTruncatedTextIsRefusedOrComplete) {
  const std::vector<std::string> texts = {kEmptyText, kOneGroupText, kNullListText,
                                          stepext_test::ReadFixture("uda_all_types.txt")};
  for (const std::string& text : texts) {
    for (std::size_t length = 0; length <= text.size(); ++length) {
      SCOPED_TRACE(text.substr(0, length));
      const Outcome outcome = LoadAndExercise(*HeldRecord(), text.substr(0, length));
      if (length == text.size()) {
        EXPECT_EQ(outcome, Outcome::kLoads);
      }
      if (length < 28) {
        EXPECT_EQ(outcome, Outcome::kRefused);  // inside the header
      }
    }
  }
}

TEST(UDAExtensionData, NonFiniteDoubleIsRefusedAndTheRecordIsUnchanged) {
  for (const double bad :
       {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity()}) {
    SCOPED_TRACE(bad);
    uda_test::OpenRecord record;
    record.AddItem(NewGroup(L"G", {Attribute(L"ok", 1), Attribute(L"bad", bad)}));
    record.AddItem(nullptr);
    UDAPropertyGroup* group = record.ItemAt(0);
    const std::vector<std::string> before = Describe(record);
    UTF8String data("previous");
    try {
      record.Save(data);
      ADD_FAILURE() << "saved a non-finite double";
    } catch (const archive_exception& error) {
      EXPECT_EQ(error.code, archive_exception::output_stream_error);
    }
    EXPECT_STREQ(data.Value(), "previous");
    EXPECT_THROW(static_cast<void>(record.AsExtensionDataContent(kUnitMillimeter)),
                 archive_exception);
    EXPECT_EQ(record.ItemCount(), 2u);
    EXPECT_EQ(record.ItemAt(0), group);
    EXPECT_EQ(Describe(record), before);
    // Without the value the same record saves again.
    *group = UDAPropertyGroup();
    EXPECT_NO_THROW(record.Save(data));
    EXPECT_EQ(Describe(record), (std::vector<std::string>{"{}", "null"}));
  }
}

// Groups have no virtual destructor, so ownership is checked by the leak sanitizer: every group
// below is added once and never deleted by the test.
TEST(UDAExtensionData, UniquePtrGroupsAreOwnedLikeRawOnes) {
  UDAExtensionData record;
  std::unique_ptr<UDAPropertyGroup> group(NewGroup(L"G", {Attribute(L"A", 5)}));
  const UDAPropertyGroup* const held = group.get();
  record.AddItem(std::move(group));
  record.AddItem(std::unique_ptr<UDAPropertyGroup>());
  ASSERT_EQ(record.ItemCount(), 2u);
  EXPECT_EQ(record.ItemAt(0), held);
  EXPECT_EQ(record.ItemAt(1), nullptr);
}

TEST(UDAExtensionData, MovingHandsOverTheGroupsAndLeavesAnEmptyUsableRecord) {
  UDAExtensionData source;
  source.AddItem(NewGroup(L"G", {Attribute(L"A", 5)}));
  const UDAPropertyGroup* const group = source.ItemAt(0);

  UDAExtensionData moved(std::move(source));
  ASSERT_EQ(moved.ItemCount(), 1u);
  EXPECT_EQ(moved.ItemAt(0), group);
  EXPECT_EQ(stepext_test::SaveText(moved), kOneGroupText);
  EXPECT_EQ(source.ItemCount(), 0u);  // NOLINT(bugprone-use-after-move): the promised state
  EXPECT_EQ(stepext_test::SaveText(source), kEmptyText);
  source.AddItem(NewGroup(L"again", {}));
  EXPECT_EQ(source.ItemCount(), 1u);

  // Assignment deletes what the target held.
  UDAExtensionData target;
  target.AddItem(NewGroup(L"replaced", {Attribute(L"B", true)}));
  target = std::move(moved);
  ASSERT_EQ(target.ItemCount(), 1u);
  EXPECT_EQ(target.ItemAt(0), group);
  EXPECT_EQ(moved.ItemCount(), 0u);  // NOLINT(bugprone-use-after-move)
  stepext_test::LoadText(moved, kOneGroupText);
  EXPECT_EQ(moved.ItemCount(), 1u);

  UDAExtensionData& self = target;
  target = std::move(self);
  EXPECT_EQ(target.ItemAt(0), group);
}

TEST(UDAExtensionData, RangeForYieldsEveryEntryAsItemAtDoes) {
  static_assert(std::is_same_v<decltype(*std::declval<const UDAExtensionData&>().begin()),
                               UDAPropertyGroup*>);
  UDAExtensionData record;
  record.AddItem(NewGroup(L"first", {}));
  record.AddItem(nullptr);
  record.AddItem(NewGroup(L"third", {}));
  std::size_t index = 0;
  for (UDAPropertyGroup* group : record) EXPECT_EQ(group, record.ItemAt(index++));
  EXPECT_EQ(index, 3u);
  const UDAExtensionData empty;
  EXPECT_EQ(empty.begin(), empty.end());
}
