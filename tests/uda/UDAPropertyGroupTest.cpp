/*
 * Checks how a property group stores named attributes, hands them out, copies them and comes back
 * from being saved and loaded. Contents are compared through Describe, which turns name, order,
 * types and values into one string. Describe leaves out the path and the sub-entity id, so tests
 * that care about those compare them separately. The save tests put groups into a record, which
 * takes ownership of them, and then look at its text form and at what is loaded from it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

#include "STEPExtensionData/UDAExtensionData.hpp"
#include "STEPExtensionData/UserAttributes.hpp"
#include "support/TestSupport.hpp"
#include "uda/UdaTestHelpers.hpp"

using namespace VKR;
using namespace VKR::STEPExtensionData;
using uda_test::Attribute;
using uda_test::Describe;
using stepext_test::ExpectOutOfRange;

namespace {

// The sample has a repeated name, a double and an attribute without a value, plus a path and a
// sub-entity id, so a copy that merges duplicates, drops the valueless entry or forgets the path
// is noticed.
std::unique_ptr<UDAPropertyGroup> FilledGroup() {
  std::unique_ptr<UDAPropertyGroup> group(
      uda_test::NewGroup(L"Werkstoff", {Attribute(L"name", L"S235"), Attribute(L"dichte", 7.85),
                                        Attribute(L"name", L"S355"), Attribute(L"leer")}));
  group->SetPathAndSubEntId(IdSet{1, 2, 3}, "face-7");
  return group;
}

// Must be kept in step with FilledGroup. The double is given as its bit pattern, so a change in
// the last digit of 7.85 already fails the comparison.
const std::string kFilled = "Werkstoff{name=string:S235, dichte=double:" + uda_test::Bits(7.85) +
                            ", name=string:S355, leer=none}";

}  // namespace

TEST(UDAPropertyGroup, NewGroupIsEmpty) {
  UDAPropertyGroup group;
  EXPECT_EQ(group.ItemCount(), 0u);
  EXPECT_EQ(uda_test::Utf8(group.Name()), "");
  EXPECT_STREQ(group.SubEntId().Value(), "");
  EXPECT_EQ(group.Path(), IdSet());
  ExpectOutOfRange(group, 0);
}

TEST(UDAPropertyGroup, KeepsEveryAttributeInOrderAndBoundsItemAt) {
  UDAPropertyGroup group;
  group.AddItem(Attribute(L"dup", 1));
  group.AddItem(Attribute(L"other", true));
  group.AddItem(Attribute(L"dup", L"second"));
  EXPECT_EQ(group.ItemCount(), 3u);
  EXPECT_EQ(Describe(group.ItemAt(2)), "dup=string:second");
  // Describe reads the items through ItemAt with valid indices, and the counter must rise
  // meanwhile: the check is consulted on good accesses too, not just on failing ones.
  const std::uint64_t queries = AssertOption::QueryCount();
  EXPECT_EQ(Describe(group), "{dup=int:1, other=bool:1, dup=string:second}");
  EXPECT_GT(AssertOption::QueryCount(), queries);
  ExpectOutOfRange(group, 3);
  // This is the largest std::size_t. A bounds check written as index + 1 > count would wrap to 0
  // and let it through.
  ExpectOutOfRange(group, static_cast<std::size_t>(-1));
  EXPECT_EQ(group.ItemCount(), 3u);
}

TEST(UDAPropertyGroup, HoldsCopiesOfItsAttributes) {
  UDAPropertyGroup group;
  UserAttribute attribute = Attribute(L"A", L"added");
  group.AddItem(attribute);
  attribute.SetValue(L"changed after AddItem");
  attribute.SetValueName(L"B");
  UserAttribute copy = group.ItemAt(0);
  copy.SetValue(L"changed copy");
  EXPECT_EQ(Describe(group), "{A=string:added}");
}

TEST(UDAPropertyGroup, CopiesAreIndependent) {
  auto source = FilledGroup();
  UDAPropertyGroup copy(*source);
  // The target already holds an item, a path and an id, so an assignment that appends or merges
  // instead of replacing shows up in the comparisons below.
  auto assigned = std::make_unique<UDAPropertyGroup>();
  assigned->AddItem(Attribute(L"held before", L"dropped"));
  assigned->SetPathAndSubEntId(IdSet{9}, "old");
  EXPECT_EQ(&(*assigned = *source), assigned.get());

  for (UDAPropertyGroup* group : {&copy, assigned.get()}) {
    EXPECT_EQ(Describe(*group), kFilled);
    EXPECT_EQ(group->Path(), (IdSet{1, 2, 3}));
    EXPECT_STREQ(group->SubEntId().Value(), "face-7");
  }
  // Adding to the source, or destroying it, leaves both copies as they were.
  source->AddItem(Attribute(L"later", 1));
  source->SetName(L"renamed");
  EXPECT_EQ(Describe(copy), kFilled);
  // If a copy still pointed into the source's items, the comparisons after this would read
  // destroyed objects.
  source.reset();
  EXPECT_EQ(Describe(copy), kFilled);
  EXPECT_EQ(Describe(*assigned), kFilled);
  // And the copies do not share with each other.
  copy = UDAPropertyGroup();
  EXPECT_EQ(Describe(copy), "{}");
  EXPECT_EQ(copy.Path(), IdSet());
  EXPECT_EQ(Describe(*assigned), kFilled);
}

TEST(UDAPropertyGroup, SelfAssignmentKeepsEverything) {
  auto group = FilledGroup();
  // Assigning through a reference is still self-assignment: an operator= that cleared its items
  // before copying would find nothing left to copy.
  UDAPropertyGroup& alias = *group;
  EXPECT_EQ(&(*group = alias), group.get());
  EXPECT_EQ(Describe(*group), kFilled);
  EXPECT_EQ(group->Path(), (IdSet{1, 2, 3}));
  EXPECT_STREQ(group->SubEntId().Value(), "face-7");
}

TEST(UDAPropertyGroup, SetPathAndSubEntIdStoresBothAsGiven) {
  UDAPropertyGroup group;
  group.SetPathAndSubEntId(IdSet{4, 5}, "");
  EXPECT_EQ(group.Path(), (IdSet{4, 5}));
  EXPECT_STREQ(group.SubEntId().Value(), "");
  // The second call replaces both parts, so an empty path must overwrite {4, 5} rather than be
  // ignored.
  group.SetPathAndSubEntId(IdSet(), "edge 1");
  EXPECT_EQ(group.Path(), IdSet());
  EXPECT_STREQ(group.SubEntId().Value(), "edge 1");
  EXPECT_EQ(Describe(group), "{}");
}

TEST(UDAPropertyGroup, IsWrittenAsNameAndAttributesOnly) {
  UDAExtensionData record;
  // release() gives up the unique_ptr's ownership because the record takes it over; keeping both
  // owners would delete the group twice.
  record.AddItem(FilledGroup().release());
  auto* empty = uda_test::NewGroup(L"E");
  empty->SetPathAndSubEntId(IdSet{8}, "vertex");
  record.AddItem(empty);
  std::string text;
  auto loaded = stepext_test::RoundTrip(record, &text);
  EXPECT_EQ(text.find("face-7"), std::string::npos);
  EXPECT_EQ(text.find("vertex"), std::string::npos);
  ASSERT_EQ(loaded->ItemCount(), 2u);
  EXPECT_EQ(Describe(*loaded->ItemAt(0)), kFilled);
  EXPECT_EQ(Describe(*loaded->ItemAt(1)), "E{}");
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(loaded->ItemAt(i)->Path(), IdSet());
    EXPECT_STREQ(loaded->ItemAt(i)->SubEntId().Value(), "");
  }
}

TEST(UDAPropertyGroup, GroupWithoutAttributesIsItsNameAndAnEmptyList) {
  UDAExtensionData record;
  record.AddItem(uda_test::NewGroup(L"E"));
  // Saving must produce exactly this text and loading must accept it. A round trip alone would
  // miss a format change made to both sides at once.
  const std::string text =
      "22 serialization::archive 16 0 0 1 1 0\n0 0 0 1 0 3 1 0\n1 0 0 1 E 0 0 0 0 0 0";
  EXPECT_EQ(stepext_test::SaveText(record), text);
  UDAExtensionData loaded;
  stepext_test::LoadText(loaded, text);
  ASSERT_EQ(loaded.ItemCount(), 1u);
  EXPECT_EQ(loaded.ItemAt(0)->ItemCount(), 0u);
  EXPECT_EQ(Describe(loaded), std::vector<std::string>{"E{}"});
}

TEST(UDAPropertyGroup, RangeForYieldsEveryAttributeInPlace) {
  // Dereferencing the iterator must give a const reference, so a range-for neither copies the
  // attributes nor allows changing them.
  static_assert(std::is_same_v<decltype(*std::declval<const UDAPropertyGroup&>().begin()),
                               const UserAttribute&>);
  const std::unique_ptr<UDAPropertyGroup> group = FilledGroup();
  std::string seen;
  for (const UserAttribute& attribute : *group) seen += uda_test::Utf8(attribute.ValueName()) + ";";
  EXPECT_EQ(seen, "name;dichte;name;leer;");
  const UDAPropertyGroup empty;
  EXPECT_EQ(empty.begin(), empty.end());
}
