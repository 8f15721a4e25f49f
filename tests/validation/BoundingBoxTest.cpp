/*
 * Checks a box that stores two corners: how it is built, invalidated, grown by a point,
 * transformed, copied and archived. The table-driven tests run one operation per case and then
 * look at the corners, the validity or both, naming the failing case through a trace. Corners are
 * compared exactly as text, apart from the transform table, which compares numbers within a
 * tolerance given by each case. The archive test puts boxes into items of a validation record,
 * saves and loads that record, and compares what comes back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "STEPExtensionData/BoundingBox.hpp"
#include "STEPExtensionData/ValidationPropertiesExtensionData.hpp"
#include "support/TestSupport.hpp"
#include "validation/ItemDescription.hpp"

using namespace VKR;
using namespace VKR::STEPExtensionData;
using stepext_test::Bits;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Compares the text of the bit patterns, because == would fail for a NaN corner even when it was
// kept correctly, and would accept -0.0 where 0.0 was stored.
void ExpectCorners(const BoundingBox& box, const Position& min, const Position& max) {
  EXPECT_EQ(Bits(box.MinPoint()), Bits(min));
  EXPECT_EQ(Bits(box.MaxPoint()), Bits(max));
}

// With a tolerance of 0 this still accepts -0.0 for 0.0, which a comparison of bit patterns would
// reject. Scaling by 0 or -1 can produce such zeros.
void ExpectNear(const Position& actual, const Position& expected, double tolerance) {
  EXPECT_NEAR(actual.X(), expected.X(), tolerance);
  EXPECT_NEAR(actual.Y(), expected.Y(), tolerance);
  EXPECT_NEAR(actual.Z(), expected.Z(), tolerance);
}

}  // namespace

TEST(BoundingBox, DefaultAndInvalidatedBoxesAreInvalidWithTheInitialCorners) {
  BoundingBox fresh;
  EXPECT_FALSE(fresh.IsValid());
  ExpectCorners(fresh, Position(0, 0, 0), Position(-1, -1, -1));

  const std::vector<BoundingBox> boxes = {
      BoundingBox(Position(1, 2, 3), Position(4, 5, 6)),
      BoundingBox(Position(9, 9, 9), Position(1, 1, 1)),
      BoundingBox(Position(kNaN, 0, 0), Position(kNaN, kNaN, kNaN)),
  };
  // Taken by value, since the list is const and Invalidate changes the box.
  for (BoundingBox box : boxes) {
    box.Invalidate();
    EXPECT_FALSE(box.IsValid());
    ExpectCorners(box, Position(0, 0, 0), Position(-1, -1, -1));
  }
}

// A box is invalid as soon as one minimum is greater than its maximum. A comparison with NaN is
// false, so an axis holding NaN cannot make the box invalid, while the other axes still count:
// with NaN in X, a Z range of 5 to 1 is enough to fail.
TEST(BoundingBox, ValidityComparesEachAxisStrictlyAndIgnoresNaN) {
  struct Case {
    const char* name;
    Position min;
    Position max;
    bool valid;
  };
  const std::vector<Case> cases = {
      {"ordered", Position(0, 0, 0), Position(1, 1, 1), true},
      {"same point twice", Position(2, 3, 4), Position(2, 3, 4), true},
      {"corners swapped", Position(1, 1, 1), Position(0, 0, 0), false},
      {"X alone", Position(0, 0, 0), Position(-1, 0, 0), false},
      {"Y alone", Position(0, 0, 0), Position(0, -1, 0), false},
      {"Z alone", Position(0, 0, 0), Position(0, 0, -1), false},
      {"NaN in minimum X", Position(kNaN, 0, 0), Position(1, 1, 1), true},
      {"NaN in maximum Z", Position(0, 0, 0), Position(1, 1, kNaN), true},
      {"NaN everywhere", Position(kNaN, kNaN, kNaN), Position(kNaN, kNaN, kNaN), true},
      {"NaN does not hide a later axis", Position(kNaN, 0, 5), Position(1, 1, 1), false},
      {"-0 against +0", Position(0, 0, 0), Position(-0.0, -0.0, -0.0), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const BoundingBox box(c.min, c.max);
    EXPECT_EQ(box.IsValid(), c.valid);
    ExpectCorners(box, c.min, c.max);  // the constructor neither orders nor tests
  }
}

TEST(BoundingBox, GrowingIncludesThePointOrRestartsAnInvalidBox) {
  struct Case {
    const char* name;
    BoundingBox box;
    Position point;
    Position min;
    Position max;
  };
  // In the second case the point (2, -1, 0.5) raises the X maximum to 2 and lowers the Y minimum
  // to -1, while 0.5 already lies inside the Z range. Each coordinate is judged separately, so the
  // point (NaN, 2, NaN) still raises the Y maximum.
  const std::vector<Case> cases = {
      {"default box", BoundingBox(), Position(5, 6, 7), Position(5, 6, 7), Position(5, 6, 7)},
      {"grows per axis", BoundingBox(Position(0, 0, 0), Position(1, 1, 1)), Position(2, -1, 0.5),
       Position(0, -1, 0), Position(2, 1, 1)},
      {"point inside", BoundingBox(Position(0, 0, 0), Position(1, 1, 1)), Position(0.5, 1, 0),
       Position(0, 0, 0), Position(1, 1, 1)},
      {"invalid corners are dropped", BoundingBox(Position(3, 3, 3), Position(1, 1, 1)),
       Position(9, 9, 9), Position(9, 9, 9), Position(9, 9, 9)},
      {"NaN changes nothing on a valid box", BoundingBox(Position(0, 0, 0), Position(1, 1, 1)),
       Position(kNaN, 2, kNaN), Position(0, 0, 0), Position(1, 2, 1)},
      {"zero-size box grows", BoundingBox(Position(1, 1, 1), Position(1, 1, 1)), Position(-1, 3, 1),
       Position(-1, 1, 1), Position(1, 3, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BoundingBox box = c.box;
    // The operator must return the box itself and not a copy, so that calls can be chained.
    EXPECT_EQ(&(box |= c.point), &box);
    ExpectCorners(box, c.min, c.max);
    EXPECT_TRUE(box.IsValid());
  }

  // A NaN point restarts an invalid box at the NaN point, which then counts as valid.
  BoundingBox box;
  box |= Position(kNaN, 1, 2);
  ExpectCorners(box, Position(kNaN, 1, 2), Position(kNaN, 1, 2));
  EXPECT_TRUE(box.IsValid());
}

TEST(BoundingBox, TransformGivesTheBoxAroundTheTransformedBox) {
  const double half = std::sqrt(0.5);
  struct Case {
    const char* name;
    BoundingBox box;
    Transf transform;
    Position min;
    Position max;
    double tolerance;
  };
  // For the 45 degree case, (1, 0) goes to (half, half), (0, 1) to (-half, half) and (1, 1) to (0,
  // 2 * half), so the result needs all the corners of the box. The quarter turn has a tolerance of
  // 0, so it passes only if the rotation by 90 degrees leaves no rounding residue.
  const std::vector<Case> cases = {
      {"translation", BoundingBox(Position(0, 0, 0), Position(1, 1, 1)),
       Transf::Translation(10, 0, 0), Position(10, 0, 0), Position(11, 1, 1), 0},
      {"mirror in X", BoundingBox(Position(1, 0, 0), Position(2, 1, 1)), Transf::MirrorX(),
       Position(-2, 0, 0), Position(-1, 1, 1), 0},
      {"quarter turn about Z", BoundingBox(Position(0, 0, 0), Position(1, 2, 0)),
       Transf::RotationZ(90), Position(-2, 0, 0), Position(0, 1, 0), 0},
      // The two stored corners alone would give (0, 0, 0)-(0, 1.41, 0), a box of no width.
      {"45 degrees about Z", BoundingBox(Position(0, 0, 0), Position(1, 1, 0)),
       Transf::RotationZ(45), Position(-half, 0, 0), Position(half, 2 * half, 0), 1e-12},
      {"scale 2", BoundingBox(Position(1, 1, 1), Position(2, 3, 4)), Transf::Scale(2),
       Position(2, 2, 2), Position(4, 6, 8), 0},
      {"scale 0", BoundingBox(Position(1, 1, 1), Position(2, 3, 4)), Transf::Scale(0),
       Position(0, 0, 0), Position(0, 0, 0), 0},
      {"point reflection", BoundingBox(Position(0, 0, 0), Position(1, 2, 3)), Transf::Scale(-1),
       Position(-1, -2, -3), Position(0, 0, 0), 0},
      {"turn then move", BoundingBox(Position(0, 0, 0), Position(1, 2, 3)),
       Transf::Translation(0, 0, 5) * Transf::RotationZ(180), Position(-1, -2, 5),
       Position(0, 0, 8), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BoundingBox box = c.box;
    EXPECT_EQ(&(box *= c.transform), &box);
    ExpectNear(box.MinPoint(), c.min, c.tolerance);
    ExpectNear(box.MaxPoint(), c.max, c.tolerance);
    EXPECT_TRUE(box.IsValid());
  }
}

// Transforming the corners of an invalid box could make it look valid: a scale of -1 would turn
// (3, 3, 3)-(1, 1, 1) into (-3, -3, -3)-(-1, -1, -1), and a scale of 0 would bring both corners to
// one point.
TEST(BoundingBox, TransformLeavesAnInvalidBoxExactlyAsItWas) {
  const std::vector<BoundingBox> boxes = {
      BoundingBox(),
      BoundingBox(Position(3, 3, 3), Position(1, 1, 1)),
      BoundingBox(Position(0, 5, 0), Position(1, 1, 1)),
  };
  const std::vector<Transf> transforms = {Transf::Translation(1, 2, 3), Transf::RotationZ(45),
                                          Transf::MirrorX(), Transf::Scale(-1), Transf::Scale(0)};
  for (const BoundingBox& original : boxes) {
    for (const Transf& transform : transforms) {
      BoundingBox box = original;
      box *= transform;
      EXPECT_EQ(Bits(box), Bits(original));
      EXPECT_FALSE(box.IsValid());
    }
  }
}

TEST(BoundingBox, CopiesAreIndependent) {
  BoundingBox box(Position(0, 0, 0), Position(1, 1, 1));
  const BoundingBox copy = box;
  BoundingBox moved = std::move(box);
  moved |= Position(5, 5, 5);
  ExpectCorners(copy, Position(0, 0, 0), Position(1, 1, 1));
  ExpectCorners(moved, Position(0, 0, 0), Position(5, 5, 5));
  // Changing the returned position must not reach into the box it came from.
  Position min = copy.MinPoint();
  min.SetX(-3);
  ExpectCorners(copy, Position(0, 0, 0), Position(1, 1, 1));
}

// Boxes reach an archive only inside a box item; its two corners come back bit for bit, whether
// the box is valid or not.
TEST(BoundingBox, ArchiveKeepsBothCornersOfAnyBox) {
  const double denormal = std::numeric_limits<double>::denorm_min();
  // The last box mixes a negative zero, the smallest denormal and values such as 0.1 that have no
  // exact binary form, so text with too few digits would change its bits. NaN is left out because
  // saving refuses it.
  const std::vector<BoundingBox> boxes = {
      BoundingBox(),
      BoundingBox(Position(3, 3, 3), Position(1, 1, 1)),
      BoundingBox(Position(-0.0, denormal, -1e300), Position(0.1, 1.0 / 3, 1e300)),
  };
  ValidationPropertiesExtensionData record;
  for (const BoundingBox& box : boxes) {
    auto* item = new BoundingBoxValidationProperties();
    item->SetBoundingBox(box);
    // The record takes ownership of the item, so nothing is deleted here.
    record.AddValidationProperties(item);
  }
  const auto loaded = stepext_test::RoundTrip(record);
  // Stops the test on a wrong size, since the loop below indexes both lists by the same number.
  ASSERT_EQ(loaded->Size(), boxes.size());
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const auto* item =
        dynamic_cast<const BoundingBoxValidationProperties*>(loaded->ValidationPropertiesAt(i));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(Bits(item->BoundingBox()), Bits(boxes[i]));
  }
}
