/*
 * Checks the record that owns a list of validation items, some of which may be null: how it keeps,
 * lends, transforms, re-tags, saves, loads, moves and deletes them. Records are filled by builder
 * functions or from stored texts, then turned into exact descriptions that are compared as
 * strings. The stored texts and the fixture pin the archive format, while round trips show that no
 * value is lost. Items that count their destructions show who owns what, above all when a load or
 * a save fails halfway. Failure tests also check that the record can still be used afterwards.
 */
#include <gtest/gtest.h>

#include <boost/archive/archive_exception.hpp>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "STEPExtensionData/ValidationPropertiesExtensionData.hpp"
#include "support/TestSupport.hpp"
#include "validation/ItemDescription.hpp"

using namespace VKR;
using namespace VKR::STEPExtensionData;
using boost::archive::archive_exception;
using stepext_test::Bits;
using stepext_test::Describe;
using stepext_test::ErrorOf;
using stepext_test::LoadText;
using stepext_test::SaveText;

namespace {

// The record deletes its items, so a copy sharing the same pointers would delete them twice.
// Moving is allowed and is tested further down.
static_assert(!std::is_copy_constructible_v<ValidationPropertiesExtensionData> &&
              !std::is_copy_assignable_v<ValidationPropertiesExtensionData>);

// These texts are compared character for character, line breaks included, so a change in what the
// archive writes shows up here even if the new text could still be read back.
const std::string kEmptyText = "22 serialization::archive 16 0 0 1 1 0\n0 0 0 0 0";
const std::string kAssemblyText =
    "22 serialization::archive 16 0 0 1 1 0\n"
    "0 0 0 1 0 4 47 STEPExtensionData::AssemblyValidationProperties 0 0 0 0 1 0\n"
    "1 0 -1 0";
const char* const kAllClassesFixture = "validation_all_classes.txt";
// Header and record preamble: a text cut inside them leaves the previous items alone.
const std::size_t kPreambleLength = std::string("22 serialization::archive 16 0 0").size();

using Builder = std::function<void(ValidationPropertiesExtensionData&)>;

// Exposes the record's own Save and Load, to see what they do to the string passed in.
class ExposedRecord : public ValidationPropertiesExtensionData {
public:
  using ValidationPropertiesExtensionData::Load;
  using ValidationPropertiesExtensionData::Save;
};

// An item that counts its destructions. Its class has no export key, so it cannot be saved.
class CountingCurve : public CurveGeomValidationProperties {
public:
  explicit CountingCurve(int& destroyed) : m_destroyed(destroyed) {}
  ~CountingCurve() override { ++m_destroyed; }

private:
  // A reference, so the counter must outlive the item. The tests declare the counter before the
  // record, because locals are destroyed in reverse order.
  int& m_destroyed;
};

// The caller owns the returned item until it is added to a record.
CurveGeomValidationProperties* Curve(UnitTypeEnum unit) {
  auto* item = new CurveGeomValidationProperties();
  item->SetLengthUnit(unit);
  return item;
}

// One item of every class, some values specified and some not, a null entry, and a second
// curve: the record kept as the fixture validation_all_classes.txt.
void AllClasses(ValidationPropertiesExtensionData& record) {
  // The values, their order and the unset fields must agree with the fixture and with the expected
  // list in FixtureOfEveryClassLoadsItsValues. A change here needs the same change in both places.
  auto* curve = Curve(kUnitMillimeter);
  curve->SetCentroid(Position(1, 2, 3));
  curve->SetIndependentGeometry(true);
  curve->SetLength(2.5);
  record.AddValidationProperties(curve);
  record.AddValidationProperties(nullptr);
  // No unit is set on this item, so its description must show the unit 0 of a new item, and its
  // centroid stays unspecified.
  auto* surface = new SurfaceGeomValidationProperties();
  surface->SetSurfaceArea(4);
  record.AddValidationProperties(surface);
  auto* solid = new SolidGeomValidationProperties();
  solid->SetLengthUnit(kUnitCentimeter);
  solid->SetSurfaceArea(1.5);
  solid->SetWettedArea(3);
  record.AddValidationProperties(solid);
  auto* point = new PointGeomValidationProperties();
  point->SetLengthUnit(kUnitMeter);
  // The largest count is 18446744073709551615, which neither a signed 64-bit integer nor a double
  // can hold exactly, so a detour through either type would show.
  point->SetNumberOfPoints(std::numeric_limits<std::uint64_t>::max());
  point->SetCentroid(Position(-1, 0.5, 0));
  record.AddValidationProperties(point);
  auto* box = new BoundingBoxValidationProperties();
  box->SetLengthUnit(kUnitInch);
  box->SetBoundingBox(BoundingBox(Position(0, 0, 0), Position(1, 2, 3)));
  record.AddValidationProperties(box);
  auto* assembly = new AssemblyValidationProperties();
  // A unit number without an enumerator has to be carried through as it is, neither rejected nor
  // replaced.
  assembly->SetLengthUnit(static_cast<UnitTypeEnum>(1000));
  assembly->SetNumberOfChildren(3);
  assembly->SetNotionalSolidsCentroid(Position(4, 5, 6));
  record.AddValidationProperties(assembly);
  record.AddValidationProperties(Curve(kUnitMillimeter));
}

// A text shorter than the start is handled too: compare takes what is there and reports a
// difference.
bool StartsWith(const std::string& text, const std::string& start) {
  return text.compare(0, start.size(), start) == 0;
}

// Returns strings only, so the result stays usable after the record and its items are gone.
std::vector<std::string> DescribeBuilt(const Builder& build) {
  ValidationPropertiesExtensionData record;
  build(record);
  return Describe(record);
}

// Saves, loads into a new record, and expects the same entries bit for bit; the loaded record
// saves the same text again.
void ExpectRoundTrip(const ValidationPropertiesExtensionData& record) {
  std::string text;
  const auto loaded = stepext_test::RoundTrip(record, &text);
  EXPECT_EQ(Describe(*loaded), Describe(record));
  // Comparing the texts as well covers whatever the archive stores beyond the fields that Describe
  // prints.
  EXPECT_EQ(SaveText(*loaded), text);
}

}  // namespace

TEST(ValidationPropertiesExtensionData, NewRecordIsEmpty) {
  ValidationPropertiesExtensionData record;
  EXPECT_EQ(record.Size(), 0u);
  EXPECT_EQ(record.ValidationPropertiesAt(0), nullptr);
  // The identifier is spelled out in both checks. Comparing the getter with the constant alone
  // would still pass if both changed together.
  EXPECT_STREQ(record.GetExtensionDataTypeId().Value(), "EF759BB1-C155-4692-B366-29F387356E74");
  EXPECT_STREQ(ValidationPropertiesExtensionData::kExtensionDataTypeId.Value(),
               "EF759BB1-C155-4692-B366-29F387356E74");
}

TEST(ValidationPropertiesExtensionData, KeepsEntriesInOrderAndLendsThem) {
  ValidationPropertiesExtensionData record;
  ValidationProperties* items[] = {new PointGeomValidationProperties(), nullptr,
                                   new AssemblyValidationProperties(),
                                   new PointGeomValidationProperties()};
  // The record now owns the items. The array keeps the bare pointers, so the next loop can check
  // that the very same objects are lent out.
  for (ValidationProperties* item : items) record.AddValidationProperties(item);
  ASSERT_EQ(record.Size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(record.ValidationPropertiesAt(i), items[i]);
  EXPECT_EQ(record.ValidationPropertiesAt(4), nullptr);
  // The largest index catches a bounds check written as index + 1 <= size, which would wrap round
  // to 0 and let the index through.
  EXPECT_EQ(record.ValidationPropertiesAt(std::numeric_limits<std::size_t>::max()), nullptr);
}

TEST(ValidationPropertiesExtensionData, SavesAndLoadsTheExactTexts) {
  struct Case {
    const char* name;
    Builder build;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"empty record", [](ValidationPropertiesExtensionData&) {}, kEmptyText},
      {"one new assembly",
       [](ValidationPropertiesExtensionData& r) {
         r.AddValidationProperties(new AssemblyValidationProperties());
       },
       kAssemblyText},
      {"every class", AllClasses, stepext_test::ReadFixture(kAllClassesFixture)},
  };
  // Saving and loading are checked separately against the stored text, so an error that both
  // directions share cannot cancel itself out.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ValidationPropertiesExtensionData record;
    c.build(record);
    EXPECT_EQ(SaveText(record), c.text);
    ValidationPropertiesExtensionData loaded;
    LoadText(loaded, c.text);
    EXPECT_EQ(Describe(loaded), Describe(record));
  }
}

TEST(ValidationPropertiesExtensionData, FixtureOfEveryClassLoadsItsValues) {
  ValidationPropertiesExtensionData record;
  LoadText(record, stepext_test::ReadFixture(kAllClassesFixture));
  // Written by hand rather than taken from AllClasses, so the fixture is checked against fixed
  // values. A dash marks an optional value that was not specified, and the getter must then have
  // left the variable of its caller alone.
  const std::vector<std::string> expected = {
      "CurveGeomValidationProperties lengthUnit=1 centroid=" + Bits(Position(1, 2, 3)) +
          " independentGeometry=1 length=" + Bits(2.5),
      "null",
      "SurfaceGeomValidationProperties lengthUnit=0 centroid=- independentGeometry=0 surfaceArea=" +
          Bits(4.0),
      "SolidGeomValidationProperties lengthUnit=2 centroid=- independentGeometry=0 surfaceArea=" +
          Bits(1.5) + " volume=- wettedArea=" + Bits(3.0),
      "PointGeomValidationProperties lengthUnit=3 numberOfPoints=18446744073709551615 centroid=" +
          Bits(Position(-1, 0.5, 0)),
      "BoundingBoxValidationProperties lengthUnit=4 boundingBox=" +
          Bits(BoundingBox(Position(0, 0, 0), Position(1, 2, 3))),
      "AssemblyValidationProperties lengthUnit=1000 numberOfChildren=3 notionalSolidsCentroid=" +
          Bits(Position(4, 5, 6)),
      "CurveGeomValidationProperties lengthUnit=1 centroid=- independentGeometry=0 length=-",
  };
  EXPECT_EQ(Describe(record), expected);
}

TEST(ValidationPropertiesExtensionData, RoundTripKeepsEveryEntryExactly) {
  const double denormal = std::numeric_limits<double>::denorm_min();
  const double max = std::numeric_limits<double>::max();
  const double lowest = std::numeric_limits<double>::lowest();
  const double minNormal = std::numeric_limits<double>::min();
  const std::int32_t int32Min = std::numeric_limits<std::int32_t>::min();
  const std::int32_t int32Max = std::numeric_limits<std::int32_t>::max();
  struct Case {
    const char* name;
    Builder build;
  };
  // Some builders capture the limits above by reference. That is valid because they run inside
  // this test, while those locals still exist.
  const std::vector<Case> cases = {
      {"empty", [](ValidationPropertiesExtensionData&) {}},
      {"only null entries",
       [](ValidationPropertiesExtensionData& r) {
         for (int i = 0; i < 3; ++i) r.AddValidationProperties(nullptr);
       }},
      {"every class", AllClasses},
      {"new item of every class",
       [](ValidationPropertiesExtensionData& r) {
         // Items straight from their constructors: the defaults have to survive, including the
         // corners of a box that was never set.
         r.AddValidationProperties(new CurveGeomValidationProperties());
         r.AddValidationProperties(new SurfaceGeomValidationProperties());
         r.AddValidationProperties(new SolidGeomValidationProperties());
         r.AddValidationProperties(new PointGeomValidationProperties());
         r.AddValidationProperties(new BoundingBoxValidationProperties());
         r.AddValidationProperties(new AssemblyValidationProperties());
       }},
      {"extreme doubles",
       [&](ValidationPropertiesExtensionData& r) {
         auto* curve = new CurveGeomValidationProperties();
         // Negative zero equals 0.0 under ==, so a lost sign is visible only in the bit pattern.
         curve->SetLength(-0.0);
         curve->SetCentroid(Position(denormal, max, lowest));
         r.AddValidationProperties(curve);
         auto* surface = new SurfaceGeomValidationProperties();
         surface->SetSurfaceArea(minNormal);
         surface->SetCentroid(Position(-0.0, -denormal, 1e-310));
         r.AddValidationProperties(surface);
         auto* solid = new SolidGeomValidationProperties();
         solid->SetSurfaceArea(1.0 / 3);
         solid->SetVolume(-denormal);
         solid->SetWettedArea(std::acos(-1.0));
         r.AddValidationProperties(solid);
         auto* point = new PointGeomValidationProperties();
         // The next double after 1.0 is about 1.0000000000000002 and needs 17 significant digits
         // to be read back. Half of the smallest normal number is a denormal.
         point->SetCentroid(Position(std::nextafter(1.0, 2.0), -max, minNormal / 2));
         r.AddValidationProperties(point);
         auto* box = new BoundingBoxValidationProperties();
         box->SetBoundingBox(BoundingBox(Position(lowest, -0.0, 0.1), Position(max, 0.0, 0.2)));
         r.AddValidationProperties(box);
         auto* assembly = new AssemblyValidationProperties();
         assembly->SetNotionalSolidsCentroid(Position(-1e-300, 123456789.125, -minNormal));
         r.AddValidationProperties(assembly);
       }},
      {"units, also numbers that name no enumerator",
       [&](ValidationPropertiesExtensionData& r) {
         // Covers both ends of the 32-bit range, so that a narrower or unsigned type in the
         // archive would change the number.
         const std::int32_t units[] = {1000, -1, int32Min, int32Max, kUnitFoot, 0};
         for (std::int32_t unit : units) {
           auto* item = new PointGeomValidationProperties();
           item->SetLengthUnit(static_cast<UnitTypeEnum>(unit));
           r.AddValidationProperties(item);
         }
         auto* box = new BoundingBoxValidationProperties();
         box->SetLengthUnit(static_cast<UnitTypeEnum>(int32Min));
         r.AddValidationProperties(box);
       }},
      {"extreme counts",
       [&](ValidationPropertiesExtensionData& r) {
         // Negative numbers of children are stored as given too; the item is not expected to check
         // them.
         for (int children : {int32Min, int32Max, 0, -5}) {
           auto* assembly = new AssemblyValidationProperties();
           assembly->SetNumberOfChildren(children);
           assembly->SetNotionalSolidsCentroid(Position(1, 2, 3));
           r.AddValidationProperties(assembly);
         }
         auto* point = new PointGeomValidationProperties();
         point->SetNumberOfPoints(std::numeric_limits<std::uint64_t>::max());
         r.AddValidationProperties(point);
         auto* empty = new PointGeomValidationProperties();
         empty->SetCentroid(Position(1, 1, 1));  // no points, yet a centroid: stored as given
         r.AddValidationProperties(empty);
       }},
      {"order, nulls and repeated classes",
       [](ValidationPropertiesExtensionData& r) {
         // Gives 10 entries with nulls at 0, 3, 6 and 9. The archive describes a class in full
         // only on its first use, so later items of the same class take another path when they are
         // read.
         r.AddValidationProperties(nullptr);
         for (int i = 0; i < 3; ++i) {
           auto* assembly = new AssemblyValidationProperties();
           assembly->SetNumberOfChildren(i);
           r.AddValidationProperties(assembly);
           auto* curve = new CurveGeomValidationProperties();
           curve->SetLength(i + 0.5);
           r.AddValidationProperties(curve);
           r.AddValidationProperties(nullptr);
         }
       }},
      {"values set, then cleared",
       [](ValidationPropertiesExtensionData& r) {
         // Clearing must make the values unspecified again. The old numbers must not come back
         // after loading.
         auto* solid = new SolidGeomValidationProperties();
         solid->SetCentroid(Position(1, 2, 3));
         solid->SetSurfaceArea(1);
         solid->SetVolume(2);
         solid->SetWettedArea(3);
         solid->ClearCentroid();
         solid->ClearSurfaceArea();
         solid->ClearVolume();
         solid->ClearWettedArea();
         r.AddValidationProperties(solid);
         auto* assembly = new AssemblyValidationProperties();
         assembly->SetNotionalSolidsCentroid(Position(1, 2, 3));
         assembly->ClearNotionalSolidsCentroid();
         r.AddValidationProperties(assembly);
       }},
      {"only some values of a solid",
       [](ValidationPropertiesExtensionData& r) {
         auto* wetted = new SolidGeomValidationProperties();
         // The optional values are independent. Specifying only the last of them shows that a
         // value is not read into the place of an earlier one that is absent.
         wetted->SetWettedArea(7);
         r.AddValidationProperties(wetted);
         auto* volume = new SolidGeomValidationProperties();
         volume->SetVolume(-8);
         volume->SetIndependentGeometry(true);
         r.AddValidationProperties(volume);
       }},
      {"independent geometry",
       [](ValidationPropertiesExtensionData& r) {
         auto* surface = new SurfaceGeomValidationProperties();
         surface->SetIndependentGeometry(true);
         r.AddValidationProperties(surface);
         auto* curve = new CurveGeomValidationProperties();
         curve->SetIndependentGeometry(true);
         // A centroid at the origin is still a specified value and must not be taken for an absent
         // one.
         curve->SetCentroid(Position(0, 0, 0));
         r.AddValidationProperties(curve);
       }},
      {"invalid boxes",
       [](ValidationPropertiesExtensionData& r) {
         r.AddValidationProperties(new BoundingBoxValidationProperties());
         auto* box = new BoundingBoxValidationProperties();
         box->SetBoundingBox(BoundingBox(Position(3, 3, 3), Position(1, 1, 1)));
         r.AddValidationProperties(box);
       }},
      {"many items",
       [](ValidationPropertiesExtensionData& r) {
         // Adds 200 points and a null after each i divisible by 7, which makes 29 nulls and 229
         // entries.
         for (int i = 0; i < 200; ++i) {
           auto* point = new PointGeomValidationProperties();
           point->SetNumberOfPoints(static_cast<std::uint64_t>(i));
           r.AddValidationProperties(point);
           if (i % 7 == 0) r.AddValidationProperties(nullptr);
         }
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ValidationPropertiesExtensionData record;
    c.build(record);
    ExpectRoundTrip(record);
  }
}

TEST(ValidationPropertiesExtensionData, SetLengthUnitRetagsEveryItemAndConvertsNothing) {
  ValidationPropertiesExtensionData record;
  AllClasses(record);
  // Taken without units before the first call, so any number that was converted along with the
  // unit would differ from it.
  const std::vector<std::string> values = Describe(record, false);
  for (UnitTypeEnum unit : {kUnitFoot, static_cast<UnitTypeEnum>(-3), kUnitUnspecified}) {
    record.SetLengthUnit(unit);
    EXPECT_EQ(Describe(record, false), values);
    for (std::size_t i = 0; i < record.Size(); ++i) {
      const auto* geom =
          dynamic_cast<const GeomValidationProperties*>(record.ValidationPropertiesAt(i));
      // The cast of a null entry gives null as well, so without this skip the assertion below
      // would fail on entry 1.
      if (record.ValidationPropertiesAt(i) == nullptr) continue;
      ASSERT_NE(geom, nullptr);
      EXPECT_EQ(geom->LengthUnit(), unit);
    }
  }
}

TEST(ValidationPropertiesExtensionData, TransformByReachesEveryItemAndKeepsTheOrder) {
  // A move combined with a negative scale changes positions and sizes alike, so an item that was
  // passed over differs from the expected one.
  const Transf transform = Transf::Translation(1, -2, 3) * Transf::Scale(-2);
  ValidationPropertiesExtensionData record;
  AllClasses(record);
  record.AddValidationProperties(nullptr);
  record.TransformBy(transform);

  // The same entries, each transformed on its own.
  ValidationPropertiesExtensionData expected;
  AllClasses(expected);
  expected.AddValidationProperties(nullptr);
  for (std::size_t i = 0; i < expected.Size(); ++i) {
    if (const ValidationProperties* item = expected.ValidationPropertiesAt(i)) {
      // The record lends its items as const. Casting that away is valid here because AllClasses
      // created them as non-const objects.
      const_cast<ValidationProperties*>(item)->TransformBy(transform);
    }
  }
  EXPECT_EQ(Describe(record), Describe(expected));
  // Guards the comparison above, which would also hold if transforming did nothing on either side.
  EXPECT_NE(Describe(record), DescribeBuilt(AllClasses));

  // The two centroids of a point and an assembly item move with a translation.
  ValidationPropertiesExtensionData placed;
  auto* point = new PointGeomValidationProperties();
  point->SetCentroid(Position(1, 2, 3));
  auto* assembly = new AssemblyValidationProperties();
  assembly->SetNotionalSolidsCentroid(Position(4, 5, 6));
  placed.AddValidationProperties(point);
  placed.AddValidationProperties(assembly);
  placed.TransformBy(Transf::Translation(10, 0, 0));
  ASSERT_EQ(placed.Size(), 2u);
  // The items are changed in place and not replaced, so the pointers taken before the call still
  // point to them.
  EXPECT_EQ(placed.ValidationPropertiesAt(0), point);
  EXPECT_EQ(placed.ValidationPropertiesAt(1), assembly);
  Position p;
  EXPECT_EQ(point->Centroid(p), kValueSpecified);
  EXPECT_EQ(p, Position(11, 2, 3));
  EXPECT_EQ(assembly->NotionalSolidsCentroid(p), kValueSpecified);
  EXPECT_EQ(p, Position(14, 5, 6));
}

TEST(ValidationPropertiesExtensionData, InitAppliesTransformAndUnitOnlyWhenAsked) {
  const std::string text = stepext_test::ReadFixture(kAllClassesFixture);
  const Transf transform = Transf::RotationZ(90) * Transf::Scale(2);
  struct Case {
    const char* name;
    bool apply;
    Matrix3d matrix;
    bool transformed;
    bool retagged;
  };
  // The flag controls both steps together. When it is true, the unit is applied even if the matrix
  // is the identity or holds no transform; when it is false, the matrix and the unit of the
  // content are both ignored.
  const std::vector<Case> cases = {
      {"flag false", false, Matrix3d(transform), false, false},
      {"flag true", true, Matrix3d(transform), true, true},
      {"identity", true, Matrix3d(), false, true},
      {"matrix without transform", true, Matrix3d::WithoutTransf(), false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ValidationPropertiesExtensionData record;
    ExtensionDataContent content = stepext_test::MakeContent(record, text, kUnitMeter);
    content.SetTransform(c.matrix);
    record.Init(content, c.apply);

    ValidationPropertiesExtensionData expected;
    AllClasses(expected);
    if (c.transformed) expected.TransformBy(transform);
    // The order of these two calls does not matter, because setting the unit converts no value.
    if (c.retagged) expected.SetLengthUnit(kUnitMeter);
    EXPECT_EQ(Describe(record), Describe(expected));

    double length = 0;
    const auto* curve =
        dynamic_cast<const CurveGeomValidationProperties*>(record.ValidationPropertiesAt(0));
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->Length(length), kValueSpecified);
    // A check against plain numbers, since the expected record above uses TransformBy itself. The
    // stored length 2.5 becomes 5.0 under the scale of 2, the rotation leaves it alone, and the
    // change to metres does not convert it.
    EXPECT_EQ(length, c.transformed ? 5.0 : 2.5);
    EXPECT_EQ(curve->LengthUnit(), c.retagged ? kUnitMeter : kUnitMillimeter);
  }
}

TEST(ValidationPropertiesExtensionData, ClearDestructorAndLoadDeleteEveryItemOnce) {
  int destroyed = 0;
  // Each fill adds three counted items and two nulls, so the counter goes up by 3 each time a
  // filled record is emptied.
  const auto fill = [&](ValidationPropertiesExtensionData& record) {
    record.AddValidationProperties(new CountingCurve(destroyed));
    record.AddValidationProperties(nullptr);
    record.AddValidationProperties(new CountingCurve(destroyed));
    record.AddValidationProperties(new CountingCurve(destroyed));
    record.AddValidationProperties(nullptr);
  };

  ValidationPropertiesExtensionData record;
  fill(record);
  record.ClearValidationProperties();
  EXPECT_EQ(destroyed, 3);
  EXPECT_EQ(record.Size(), 0u);
  // Clearing an empty record must do nothing; stale pointers left by the first call would be
  // deleted again here.
  record.ClearValidationProperties();
  EXPECT_EQ(destroyed, 3);
  fill(record);  // a cleared record is filled again
  EXPECT_EQ(record.Size(), 5u);

  // A successful load replaces the contents: the three items of the second fill are deleted, which
  // brings the counter to 6, and a single assembly remains.
  LoadText(record, kAssemblyText);
  EXPECT_EQ(destroyed, 6);
  ASSERT_EQ(record.Size(), 1u);
  EXPECT_NE(dynamic_cast<const AssemblyValidationProperties*>(record.ValidationPropertiesAt(0)),
            nullptr);

  {
    // Deleting through the base pointer also checks that the destructor is virtual; otherwise the
    // last three items would not be counted.
    std::unique_ptr<BaseExtensionData> owner(new ValidationPropertiesExtensionData());
    fill(static_cast<ValidationPropertiesExtensionData&>(*owner));
  }
  EXPECT_EQ(destroyed, 9);
}

TEST(ValidationPropertiesExtensionData, RefusedHeaderKeepsThePreviousItems) {
  for (const stepext_test::RefusedHeader& c : stepext_test::RefusedHeaders()) {
    SCOPED_TRACE(c.why);
    int destroyed = 0;
    {
      // The inner scope ends the life of the record before the last check, which must then find
      // one deletion: none during the refused load and one in the destructor.
      ValidationPropertiesExtensionData record;
      auto* item = new CountingCurve(destroyed);
      item->SetLengthUnit(kUnitMillimeter);
      record.AddValidationProperties(item);
      record.AddValidationProperties(nullptr);
      EXPECT_EQ(ErrorOf<archive_exception>([&] { LoadText(record, c.text, true); }), c.error);
      EXPECT_EQ(destroyed, 0);
      ASSERT_EQ(record.Size(), 2u);
      // The same object must still be there, not an equal one that was built again.
      EXPECT_EQ(record.ValidationPropertiesAt(0), item);
      EXPECT_EQ(record.ValidationPropertiesAt(1), nullptr);
      EXPECT_EQ(item->LengthUnit(), kUnitMillimeter);  // Init stopped before re-tagging
    }
    EXPECT_EQ(destroyed, 1);
  }
}

// Cut anywhere, a data string is refused with an archive error, or read whole when what is left
// is still a complete record. Either way the record holds null entries and complete items only:
// it can be read, saved, loaded again and destroyed.
TEST(ValidationPropertiesExtensionData, EveryPrefixOfAStoredTextLeavesAUsableRecord) {
  const std::vector<std::string> texts = {kEmptyText, kAssemblyText,
                                          stepext_test::ReadFixture(kAllClassesFixture)};
  for (const std::string& text : texts) {
    // The range includes the full length, which is the one case where the load is expected to
    // succeed.
    for (std::size_t length = 0; length <= text.size(); ++length) {
      SCOPED_TRACE(::testing::Message() << "prefix of " << length << " of " << text.size());
      const std::string prefix = text.substr(0, length);
      int destroyed = 0;
      ValidationPropertiesExtensionData record;
      record.AddValidationProperties(new CountingCurve(destroyed));
      bool refused = false;
      try {
        LoadText(record, prefix);
      } catch (const boost::archive::archive_exception&) {
        refused = true;
      }
      EXPECT_EQ(refused, length < text.size());
      // The preamble is 32 characters long. Prefixes of 0 to 31 characters leave the old item in
      // place; from 32 on the old list is deleted before the new one is read, even if reading then
      // fails.
      EXPECT_EQ(destroyed, length < kPreambleLength ? 0 : 1);
      if (destroyed == 0) {
        EXPECT_EQ(record.Size(), 1u);
        continue;  // the counting item cannot be saved
      }

      // After a refused load the record may hold the entries read before the cut. They are
      // described first, then saved and loaded again to show that none is half built.
      const std::vector<std::string> entries = Describe(record);
      std::string saved;
      ASSERT_NO_THROW(saved = SaveText(record));
      ValidationPropertiesExtensionData again;
      ASSERT_NO_THROW(LoadText(again, saved));
      EXPECT_EQ(Describe(again), entries);
    }
  }
}

// The library's choice for a text whose list pointer is null: an empty list.
TEST(ValidationPropertiesExtensionData, NullListPointerLoadsAsAnEmptyList) {
  int destroyed = 0;
  ValidationPropertiesExtensionData record;
  record.AddValidationProperties(new CountingCurve(destroyed));
  LoadText(record, "22 serialization::archive 16 0 0 -1");
  // The old item is deleted here as well, so a null list pointer replaces the contents like any
  // other list.
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(record.Size(), 0u);
  EXPECT_EQ(record.ValidationPropertiesAt(0), nullptr);
  // Adding right after such a load shows that the record does not go on working with the null list
  // pointer.
  record.AddValidationProperties(new AssemblyValidationProperties());
  EXPECT_EQ(record.Size(), 1u);
  record.ClearValidationProperties();
  // The record is saved as an ordinary empty list; the null form is not written back.
  EXPECT_EQ(SaveText(record), kEmptyText);
}

TEST(ValidationPropertiesExtensionData, OtherRefusedTextsLeaveAUsableRecord) {
  struct Case {
    const char* name;
    std::string text;
    std::string error;
  };
  // The misspelt key still has 47 characters, the length stated in front of it, so it is read
  // completely and only the lookup of the class fails. The other two texts fail inside the item,
  // where the stream accepts neither 2 as a flag nor nan as a number.
  const std::vector<Case> cases = {
      {"unknown export key",
       "22 serialization::archive 16 0 0 1 1 0\n"
       "0 0 0 2 0 -1 4 47 STEPExtensionData::AssemblyValidationPropertieZ 0 0 0 0 1 0\n"
       "1 0 -1 0",
       "unregistered class"},
      {"flag that is not 0 or 1",
       "22 serialization::archive 16 0 0 1 1 0\n"
       "0 0 0 1 0 4 47 STEPExtensionData::AssemblyValidationProperties 0 0 0 0 1 0\n"
       "1 0 -1 2",
       "input stream error"},
      {"non-finite double",
       "22 serialization::archive 16 0 0 1 1 0\n"
       "0 0 0 1 0 4 47 STEPExtensionData::AssemblyValidationProperties 0 0 0 0 1 0\n"
       "1 0 -1 1 0 0 nan 0 0",
       "input stream error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ValidationPropertiesExtensionData record;
    // Starts from a full record, so that items left over from before the load would be noticed.
    AllClasses(record);
    const std::string error = ErrorOf<archive_exception>([&] { LoadText(record, c.text); });
    EXPECT_TRUE(StartsWith(error, c.error)) << error;
    const std::vector<std::string> entries = Describe(record);
    for (const std::string& entry : entries) {
      // Only nulls and an assembly that still has its default unit and count may remain. The old
      // assembly from AllClasses has unit 1000 and 3 children, so it would not match.
      EXPECT_TRUE(entry == "null" ||
                  entry.rfind("AssemblyValidationProperties lengthUnit=0 numberOfChildren=-1", 0) ==
                      0)
          << entry;
    }
    const auto loaded = stepext_test::RoundTrip(record);
    EXPECT_EQ(Describe(*loaded), entries);
  }
}

// Class versions other than 0 are read with the fields of version 0.
TEST(ValidationPropertiesExtensionData, LaterClassVersionsReadAsVersionZero) {
  ValidationPropertiesExtensionData record;
  // The version numbers differ from those in kAssemblyText, while the fields keep their places:
  // the 2 and the 9 in the last line come back as the unit and the number of children.
  LoadText(record,
           "22 serialization::archive 16 0 3 1 1 2\n"
           "0 0 4 1 0 4 47 STEPExtensionData::AssemblyValidationProperties 0 5 0 6 1 7\n"
           "1 2 9 1 0 1 1.5e+00 2.5e+00 3.5e+00");
  const std::vector<std::string> expected = {
      "AssemblyValidationProperties lengthUnit=2 numberOfChildren=9 notionalSolidsCentroid=" +
      Bits(Position(1.5, 2.5, 3.5))};
  EXPECT_EQ(Describe(record), expected);
}

TEST(ValidationPropertiesExtensionData, SaveRefusesWhatCannotBeReadBack) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  int destroyed = 0;
  struct Case {
    const char* name;
    std::function<ValidationProperties*()> make;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"NaN length",
       [&] {
         auto* item = new CurveGeomValidationProperties();
         item->SetLength(nan);
         return item;
       },
       "output stream error"},
      {"infinite centroid",
       [&] {
         auto* item = new PointGeomValidationProperties();
         item->SetCentroid(Position(0, -inf, 0));
         return item;
       },
       "output stream error"},
      {"NaN volume",
       [&] {
         auto* item = new SolidGeomValidationProperties();
         item->SetVolume(nan);
         return item;
       },
       "output stream error"},
      {"NaN box corner",
       [&] {
         auto* item = new BoundingBoxValidationProperties();
         item->SetBoundingBox(BoundingBox(Position(0, 0, 0), Position(1, nan, 1)));
         return item;
       },
       "output stream error"},
      {"class without export key", [&] { return new CountingCurve(destroyed); },
       "unregistered class - derived class not registered or exported"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExposedRecord record;
    // The refused item comes after a full set of good ones, so the failure happens when much of
    // the text has already been produced.
    AllClasses(record);
    record.AddValidationProperties(c.make());
    const std::vector<std::string> entries = Describe(record);
    UTF8String data("previous");
    const std::string error = ErrorOf<archive_exception>([&] { record.Save(data); });
    EXPECT_TRUE(StartsWith(error, c.error)) << error;
    // The caller's string must keep its old value; a partly written text must not reach it.
    EXPECT_STREQ(data.Value(), "previous");
    EXPECT_EQ(Describe(record), entries);
    // The public way of saving must pass on the same error instead of returning content without
    // data.
    EXPECT_EQ(ErrorOf<archive_exception>(
                  [&] { static_cast<void>(record.AsExtensionDataContent(kUnitMeter)); }),
              error);
  }
  // Only the last case creates a counting item. One deletion shows that the refused save neither
  // deleted it early nor left it behind.
  EXPECT_EQ(destroyed, 1);

  // A non-finite value that is not specified is never written.
  ValidationPropertiesExtensionData record;
  auto* item = new CurveGeomValidationProperties();
  // The NaN is set and then cleared, so the save succeeds only if the writer looks at the
  // specified state and skips the leftover number.
  item->SetLength(nan);
  item->ClearLength();
  record.AddValidationProperties(item);
  ExpectRoundTrip(record);
}

TEST(ValidationPropertiesExtensionData, ValidationPropertiesAtPassesAnAssertionPoint) {
  ValidationPropertiesExtensionData record;
  record.AddValidationProperties(new PointGeomValidationProperties());
  record.AddValidationProperties(nullptr);
  // Covers an item, a null entry and an index past the end. Each call must query the assertion
  // switch exactly once, even when the index is valid.
  for (std::size_t index : {std::size_t{0}, std::size_t{1}, std::size_t{2}}) {
    const std::uint64_t before = AssertOption::QueryCount();
    static_cast<void>(record.ValidationPropertiesAt(index));
    EXPECT_EQ(AssertOption::QueryCount(), before + 1) << index;
  }
}

TEST(ValidationPropertiesExtensionData, AssertionSwitchChangesNoResult) {
  // The switch is shared by the whole process, so its value is put back after the loop. The loop
  // uses EXPECT only, because a failed ASSERT would return before that happens.
  const bool original = AssertOption::IsAssertEnabled();
  const std::string text = stepext_test::ReadFixture(kAllClassesFixture);
  std::vector<std::vector<std::string>> described;
  std::vector<std::string> saved;
  for (bool enabled : {true, false}) {
    AssertOption::SetAssertEnabled(enabled);
    ValidationPropertiesExtensionData record;
    LoadText(record, text);
    // With assertions enabled, an index past the end must still return null and let the program go
    // on.
    EXPECT_EQ(record.ValidationPropertiesAt(record.Size()), nullptr);
    EXPECT_EQ(record.ValidationPropertiesAt(1), nullptr);
    described.push_back(Describe(record));
    saved.push_back(SaveText(record));
  }
  AssertOption::SetAssertEnabled(original);
  EXPECT_EQ(described[0], described[1]);
  EXPECT_EQ(saved[0], saved[1]);
  EXPECT_EQ(saved[0], text);
}

TEST(ValidationPropertiesExtensionData, UniquePtrItemsAreOwnedLikeRawOnes) {
  int destroyed = 0;
  {
    ValidationPropertiesExtensionData record;
    auto item = std::make_unique<CountingCurve>(destroyed);
    // The pointer is taken before the move, since the unique_ptr is empty afterwards.
    const ValidationProperties* const held = item.get();
    record.AddValidationProperties(std::move(item));
    // An empty unique_ptr adds a null entry, just as a raw null pointer does.
    record.AddValidationProperties(std::unique_ptr<ValidationProperties>());
    ASSERT_EQ(record.Size(), 2u);
    EXPECT_EQ(record.ValidationPropertiesAt(0), held);
    EXPECT_EQ(record.ValidationPropertiesAt(1), nullptr);
    EXPECT_EQ(destroyed, 0);
  }
  EXPECT_EQ(destroyed, 1);
}

TEST(ValidationPropertiesExtensionData, MovingHandsOverTheItemsAndLeavesAnEmptyUsableRecord) {
  int destroyed = 0;
  ValidationPropertiesExtensionData source;
  LoadText(source, kAssemblyText);
  const ValidationProperties* const item = source.ValidationPropertiesAt(0);

  ValidationPropertiesExtensionData moved(std::move(source));
  ASSERT_EQ(moved.Size(), 1u);
  EXPECT_EQ(moved.ValidationPropertiesAt(0), item);
  EXPECT_EQ(SaveText(moved), kAssemblyText);
  EXPECT_EQ(source.Size(), 0u);  // NOLINT(bugprone-use-after-move): the promised state
  // The emptied record must still be able to save, and gives the same text as a new one.
  EXPECT_EQ(SaveText(source), kEmptyText);
  source.AddValidationProperties(new CountingCurve(destroyed));
  EXPECT_EQ(source.Size(), 1u);

  // Assignment deletes what the target held, once.
  ValidationPropertiesExtensionData target;
  target.AddValidationProperties(new CountingCurve(destroyed));
  // The counter goes from 0 to 1: the item held by the target is deleted, while the assembly
  // changes owner without being destroyed.
  target = std::move(moved);
  EXPECT_EQ(destroyed, 1);
  ASSERT_EQ(target.Size(), 1u);
  EXPECT_EQ(target.ValidationPropertiesAt(0), item);
  EXPECT_EQ(moved.Size(), 0u);  // NOLINT(bugprone-use-after-move)
  LoadText(moved, kAssemblyText);
  EXPECT_EQ(moved.Size(), 1u);

  ValidationPropertiesExtensionData& self = target;
  // Moving a record onto itself must keep its items. An assignment that deleted the target's items
  // first would destroy the ones it is about to take.
  target = std::move(self);
  EXPECT_EQ(target.ValidationPropertiesAt(0), item);
  source.ClearValidationProperties();
  // The second deletion is the item added to the source after it had been moved from.
  EXPECT_EQ(destroyed, 2);
}

TEST(ValidationPropertiesExtensionData, RangeForYieldsEveryEntryAsTheAccessorDoes) {
  // Iteration over a const record must yield pointers to const items, so a loop gives no more
  // write access than the accessor.
  static_assert(
      std::is_same_v<decltype(*std::declval<const ValidationPropertiesExtensionData&>().begin()),
                     const ValidationProperties*>);
  ValidationPropertiesExtensionData record;
  record.AddValidationProperties(new PointGeomValidationProperties());
  record.AddValidationProperties(nullptr);
  record.AddValidationProperties(new AssemblyValidationProperties());
  std::size_t index = 0;
  for (const ValidationProperties* item : record) {
    EXPECT_EQ(item, record.ValidationPropertiesAt(index++));
  }
  // Three steps show that the null entry in the middle is visited and does not end the loop.
  EXPECT_EQ(index, 3u);
  const ValidationPropertiesExtensionData empty;
  EXPECT_EQ(empty.begin(), empty.end());
}
