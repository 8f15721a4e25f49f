// Every operation that allocates is run with its first, second, third ... allocation failing,
// until it completes without reaching the failing one. After each failure nothing has leaked and
// the objects are in the state promised for running out of memory.

#include <gtest/gtest.h>

#include <boost/archive/archive_exception.hpp>
#include <cstdio>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "AllocationHook.hpp"
#include "FailureSweep.hpp"
#include "STEPExtensionData/UDAExtensionData.hpp"
#include "STEPExtensionData/ValidationPropertiesExtensionData.hpp"
#include "support/TestSupport.hpp"
#include "uda/UdaTestHelpers.hpp"

using namespace VKR;
using namespace VKR::STEPExtensionData;
using stepext_test::LoadText;
using stepext_test::ReadFixture;
using stepext_test::SaveText;
using uda_test::Describe;

namespace {

// The records with their Save in reach.
class ValidationRecord : public ValidationPropertiesExtensionData {
public:
  using ValidationPropertiesExtensionData::Save;
};
class UdaRecord : public UDAExtensionData {
public:
  using UDAExtensionData::Save;
};

using stepext_alloc_test::Outcome;
using stepext_alloc_test::RunFailing;
using stepext_alloc_test::Sweep;

// --- Load ---------------------------------------------------------------------------------------

// What a record held before the load; a failure before the list is replaced keeps it.
void Prefill(ValidationPropertiesExtensionData& record) {
  auto* point = new PointGeomValidationProperties();
  point->SetNumberOfPoints(3);
  record.AddValidationProperties(point);
  record.AddValidationProperties(nullptr);
}

void Prefill(UDAExtensionData& record) {
  auto* group = new UDAPropertyGroup();
  group->SetName(L"previous");
  record.AddItem(group);
  record.AddItem(nullptr);
}

std::vector<std::string> Classes(const ValidationPropertiesExtensionData& record) {
  std::vector<std::string> classes;
  for (std::size_t i = 0; i < record.Size(); ++i) {
    const ValidationProperties* item = record.ValidationPropertiesAt(i);
    classes.push_back(item ? typeid(*item).name() : "null");
  }
  return classes;
}

// After a failed load every entry is null or an item of the class the text has at that place,
// unless the record still holds its previous entries.
void ExpectEntriesFromText(const ValidationPropertiesExtensionData& record,
                           const std::vector<std::string>& textClasses,
                           const std::vector<std::string>& previousClasses) {
  const std::vector<std::string> classes = Classes(record);
  if (classes == previousClasses) return;
  ASSERT_LE(classes.size(), textClasses.size());
  for (std::size_t i = 0; i < classes.size(); ++i) {
    if (classes[i] != "null") {
      EXPECT_EQ(classes[i], textClasses[i]) << "entry " << i;
    }
  }
}

// Groups have one class; a partly read group keeps what was read of it.
void ExpectEntriesFromText(const UDAExtensionData& record, const std::vector<std::string>&,
                           const std::vector<std::string>&) {
  for (std::size_t i = 0; i < record.ItemCount(); ++i) {
    if (const UDAPropertyGroup* group = record.ItemAt(i)) static_cast<void>(Describe(*group));
  }
}

std::vector<std::string> Classes(const UDAExtensionData& /*record*/) { return {}; }

ExtensionDataContent PlacedContent(const BaseExtensionData& record, const std::string& text) {
  ExtensionDataContent content = stepext_test::MakeContent(record, text, kUnitMeter);
  content.SetTransform(Matrix3d(Transf::Translation(1, 2, 3) * Transf::Scale(2)));
  return content;
}

template <class Record>
void SweepLoad(const std::string& text, bool placed) {
  Record reference;
  reference.Init(
      placed ? PlacedContent(reference, text) : stepext_test::MakeContent(reference, text), placed);
  const std::string expected = SaveText(reference);
  const std::vector<std::string> textClasses = Classes(reference);
  Record previous;
  Prefill(previous);
  const std::vector<std::string> previousClasses = Classes(previous);

  Sweep([&](std::size_t n) {
    Record record;
    Prefill(record);
    const ExtensionDataContent content =
        placed ? PlacedContent(record, text) : stepext_test::MakeContent(record, text);
    const Outcome outcome = RunFailing(n, [&] { record.Init(content, placed); });
    if (!outcome.threw) {
      EXPECT_EQ(SaveText(record), expected);
      return outcome;
    }
    ExpectEntriesFromText(record, textClasses, previousClasses);
    // The record saves, and what it saves loads.
    std::string saved;
    EXPECT_NO_THROW(saved = SaveText(record));
    Record again;
    EXPECT_NO_THROW(LoadText(again, saved)) << saved;
    return outcome;
  });
}

TEST(AllocationFailure, LoadOfTheValidationFixture) {
  const std::string text = ReadFixture("validation_all_classes.txt");
  SweepLoad<ValidationRecord>(text, false);
  SweepLoad<ValidationRecord>(text, true);
}

TEST(AllocationFailure, LoadOfTheUdaFixture) {
  const std::string text = ReadFixture("uda_all_types.txt");
  SweepLoad<UdaRecord>(text, false);
  SweepLoad<UdaRecord>(text, true);
}

// --- Save ---------------------------------------------------------------------------------------

template <class Record>
void SweepSave(const std::string& text) {
  Record record;
  LoadText(record, text);
  const std::string before = SaveText(record);
  ASSERT_EQ(before, text);
  Sweep([&](std::size_t n) {
    UTF8String data("previous");
    const Outcome outcome = RunFailing(n, [&] { record.Save(data); });
    EXPECT_STREQ(data.Value(), outcome.threw ? "previous" : before.c_str());
    EXPECT_EQ(SaveText(record), before);
    return outcome;
  });
  Sweep([&](std::size_t n) {
    const Outcome outcome =
        RunFailing(n, [&] { static_cast<void>(record.AsExtensionDataContent(kUnitMillimeter)); });
    EXPECT_EQ(SaveText(record), before);
    return outcome;
  });
}

TEST(AllocationFailure, SaveOfBothFixtures) {
  SweepSave<ValidationRecord>(ReadFixture("validation_all_classes.txt"));
  SweepSave<UdaRecord>(ReadFixture("uda_all_types.txt"));
}

// --- Adding to a list ---------------------------------------------------------------------------

// The list grows from every size up to a few reallocations.
constexpr std::size_t kMostHeld = 9;

TEST(AllocationFailure, AddValidationPropertiesKeepsTheListAndLeavesTheItemToTheCaller) {
  for (std::size_t held = 0; held <= kMostHeld; ++held) {
    SCOPED_TRACE(held);
    Sweep([&](std::size_t n) {
      ValidationPropertiesExtensionData record;
      std::vector<const ValidationProperties*> items;
      for (std::size_t i = 0; i < held; ++i) {
        auto* item = i % 3 == 1 ? nullptr : new AssemblyValidationProperties();
        record.AddValidationProperties(item);
        items.push_back(item);
      }
      auto* extra = new CurveGeomValidationProperties();
      extra->SetLength(2.0);
      const Outcome outcome = RunFailing(n, [&] { record.AddValidationProperties(extra); });
      if (!outcome.threw) items.push_back(extra);
      EXPECT_EQ(record.Size(), items.size());
      for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(record.ValidationPropertiesAt(i), items[i]);
      }
      if (outcome.threw) delete extra;  // still the caller's
      return outcome;
    });
  }
}

TEST(AllocationFailure, AddItemKeepsTheListAndLeavesTheGroupToTheCaller) {
  for (std::size_t held = 0; held <= kMostHeld; ++held) {
    SCOPED_TRACE(held);
    Sweep([&](std::size_t n) {
      UDAExtensionData record;
      std::vector<const UDAPropertyGroup*> groups;
      for (std::size_t i = 0; i < held; ++i) {
        auto* group = i % 3 == 1 ? nullptr : new UDAPropertyGroup();
        record.AddItem(group);
        groups.push_back(group);
      }
      auto* extra = new UDAPropertyGroup();
      extra->SetName(L"extra");
      const Outcome outcome = RunFailing(n, [&] { record.AddItem(extra); });
      if (!outcome.threw) groups.push_back(extra);
      EXPECT_EQ(record.ItemCount(), groups.size());
      for (std::size_t i = 0; i < groups.size(); ++i) EXPECT_EQ(record.ItemAt(i), groups[i]);
      if (outcome.threw) delete extra;  // still the caller's
      return outcome;
    });
  }
}

// Handed over as std::unique_ptr, an entry that cannot be added is deleted: the sweep's count of
// live blocks shows no leak, and the list is as it was.
TEST(AllocationFailure, UniquePtrEntriesThatCannotBeAddedAreDeleted) {
  for (std::size_t held = 0; held <= kMostHeld; ++held) {
    SCOPED_TRACE(held);
    Sweep([&](std::size_t n) {
      ValidationPropertiesExtensionData record;
      for (std::size_t i = 0; i < held; ++i) record.AddValidationProperties(nullptr);
      auto extra = std::make_unique<CurveGeomValidationProperties>();
      const Outcome outcome =
          RunFailing(n, [&] { record.AddValidationProperties(std::move(extra)); });
      EXPECT_EQ(record.Size(), held + (outcome.threw ? 0 : 1));
      return outcome;
    });
    Sweep([&](std::size_t n) {
      UDAExtensionData record;
      for (std::size_t i = 0; i < held; ++i) record.AddItem(nullptr);
      auto extra = std::make_unique<UDAPropertyGroup>();
      const Outcome outcome = RunFailing(n, [&] { record.AddItem(std::move(extra)); });
      EXPECT_EQ(record.ItemCount(), held + (outcome.threw ? 0 : 1));
      return outcome;
    });
  }
}

// A move that cannot allocate the source's new empty list leaves both records as they were.
TEST(AllocationFailure, MoveConstructionKeepsTheSourceWhole) {
  Sweep([&](std::size_t n) {
    ValidationPropertiesExtensionData source;
    source.AddValidationProperties(new AssemblyValidationProperties());
    const ValidationProperties* const item = source.ValidationPropertiesAt(0);
    std::optional<ValidationPropertiesExtensionData> moved;
    const Outcome outcome = RunFailing(n, [&] { moved.emplace(std::move(source)); });
    const ValidationPropertiesExtensionData& holder = outcome.threw ? source : *moved;
    EXPECT_EQ(holder.Size(), 1u);
    EXPECT_EQ(holder.ValidationPropertiesAt(0), item);
    return outcome;
  });
  Sweep([&](std::size_t n) {
    UDAExtensionData source;
    source.AddItem(new UDAPropertyGroup());
    const UDAPropertyGroup* const group = source.ItemAt(0);
    std::optional<UDAExtensionData> moved;
    const Outcome outcome = RunFailing(n, [&] { moved.emplace(std::move(source)); });
    const UDAExtensionData& holder = outcome.threw ? source : *moved;
    EXPECT_EQ(holder.ItemCount(), 1u);
    EXPECT_EQ(holder.ItemAt(0), group);
    return outcome;
  });
}

// --- Copies of attributes and groups ------------------------------------------------------------

UserAttribute Attribute(const wchar_t* name, const wchar_t* text) {
  UserAttribute attribute;
  attribute.SetValueName(name);
  attribute.SetValue(text);
  return attribute;
}

UserAttribute Attribute(const wchar_t* name, int value) {
  UserAttribute attribute;
  attribute.SetValueName(name);
  attribute.SetValue(value);
  return attribute;
}

// Long enough that no copy fits a short-string buffer.
const wchar_t* const kLongText = L"a value long enough to need its own heap block";

std::vector<UserAttribute> SampleAttributes() {
  return {Attribute(L"old name of some length", L"old text that is long enough to allocate"),
          Attribute(L"count", 7), UserAttribute(),
          Attribute(L"new name of some length", kLongText)};
}

TEST(AllocationFailure, AddItemOfAGroupKeepsItsAttributes) {
  for (std::size_t held = 0; held <= kMostHeld; ++held) {
    SCOPED_TRACE(held);
    Sweep([&](std::size_t n) {
      UDAPropertyGroup group;
      std::vector<std::string> expected;
      for (std::size_t i = 0; i < held; ++i) {
        group.AddItem(Attribute(L"name", kLongText));
        expected.push_back(Describe(Attribute(L"name", kLongText)));
      }
      const UserAttribute extra = Attribute(L"extra", kLongText);
      const Outcome outcome = RunFailing(n, [&] { group.AddItem(extra); });
      if (!outcome.threw) expected.push_back(Describe(Attribute(L"extra", kLongText)));
      EXPECT_EQ(group.ItemCount(), expected.size());
      for (std::size_t i = 0; i < group.ItemCount() && i < expected.size(); ++i) {
        EXPECT_EQ(Describe(group.ItemAt(i)), expected[i]);
      }
      return outcome;
    });
  }
}

// Text before and after the first occurrence of separator.
std::pair<std::string, std::string> Split(const std::string& text, char separator) {
  const std::size_t at = text.find(separator);
  return {text.substr(0, at), text.substr(at)};
}

TEST(AllocationFailure, AttributeCopiesLeaveNoDanglingString) {
  const std::vector<UserAttribute> samples = SampleAttributes();
  for (const UserAttribute& source : samples) {
    const std::string wanted = Describe(UserAttribute(source));
    SCOPED_TRACE(wanted);
    Sweep([&](std::size_t n) {
      std::optional<UserAttribute> copy;
      const Outcome outcome = RunFailing(n, [&] { copy.emplace(source); });
      if (!outcome.threw) {
        EXPECT_EQ(Describe(*copy), wanted);
      }
      return outcome;
    });
    for (const UserAttribute& original : samples) {
      const std::string old = Describe(UserAttribute(original));
      SCOPED_TRACE(old);
      // A failed assignment leaves the old or the new name, and the old value, the new one or
      // none; whichever it is, the attribute reads, copies and destroys cleanly.
      std::set<std::string> allowed;
      for (const std::string& description : {old, wanted}) {
        for (const std::string& value :
             {Split(old, '=').second, Split(wanted, '=').second, std::string("=none")}) {
          allowed.insert(Split(description, '=').first + value);
        }
      }
      Sweep([&](std::size_t n) {
        UserAttribute target(original);
        const Outcome outcome = RunFailing(n, [&] { target = source; });
        const std::string now = Describe(target);
        if (outcome.threw) {
          EXPECT_EQ(allowed.count(now), 1U) << now;
        } else {
          EXPECT_EQ(now, wanted);
        }
        EXPECT_EQ(Describe(UserAttribute(target)), now);
        return outcome;
      });
      // Setting a string value replaces the old value only once the copy exists.
      Sweep([&](std::size_t n) {
        UserAttribute target(original);
        const Outcome outcome = RunFailing(n, [&] { target.SetValue(UTF16String(kLongText)); });
        const std::string set =
            Split(old, '=').first + "=string:" + uda_test::Utf8(UTF16String(kLongText));
        EXPECT_EQ(Describe(target), outcome.threw ? old : set);
        return outcome;
      });
    }
  }
}

UDAPropertyGroup Group(const wchar_t* name, std::vector<UserAttribute> attributes,
                       const IdSet& path, const char* subEntId) {
  UDAPropertyGroup group;
  group.SetName(name);
  for (const UserAttribute& attribute : attributes) group.AddItem(attribute);
  group.SetPathAndSubEntId(path, subEntId);
  return group;
}

// Name and attributes, path and sub-entity id.
std::string DescribeAll(const UDAPropertyGroup& group) {
  std::string path;
  const IdSet ids = group.Path();
  for (std::size_t i = 0; i < ids.Size(); ++i) path += std::to_string(ids.At(i)) + "/";
  return Describe(group) + " path " + path + " sub " + group.SubEntId().Value();
}

TEST(AllocationFailure, GroupCopiesLeaveNoDanglingString) {
  const std::vector<UserAttribute> samples = SampleAttributes();
  const UDAPropertyGroup old =
      Group(L"old group name, long enough to allocate", {samples[0], samples[1]}, IdSet{1, 2, 3},
            "old sub-entity id, long enough to allocate");
  const UDAPropertyGroup source =
      Group(L"new group name, long enough to allocate", {samples[3], samples[2], samples[0]},
            IdSet{4, 5}, "new sub-entity id, long enough to allocate");
  const std::string wanted = DescribeAll(source);

  Sweep([&](std::size_t n) {
    std::optional<UDAPropertyGroup> copy;
    const Outcome outcome = RunFailing(n, [&] { copy.emplace(source); });
    if (!outcome.threw) {
      EXPECT_EQ(DescribeAll(*copy), wanted);
    }
    return outcome;
  });

  // A failed assignment leaves each part (name, attributes, path, sub-entity id) old or new.
  Sweep([&](std::size_t n) {
    UDAPropertyGroup target(old);
    const Outcome outcome = RunFailing(n, [&] { target = source; });
    if (!outcome.threw) {
      EXPECT_EQ(DescribeAll(target), wanted);
      return outcome;
    }
    const auto name = Split(Describe(target), '{');
    EXPECT_TRUE(name.first == Split(Describe(old), '{').first ||
                name.first == Split(Describe(source), '{').first);
    EXPECT_TRUE(name.second == Split(Describe(old), '{').second ||
                name.second == Split(Describe(source), '{').second);
    EXPECT_TRUE(target.Path() == old.Path() || target.Path() == source.Path());
    EXPECT_TRUE(target.SubEntId() == old.SubEntId() || target.SubEntId() == source.SubEntId());
    EXPECT_EQ(DescribeAll(UDAPropertyGroup(target)), DescribeAll(target));
    return outcome;
  });
}

}  // namespace
