#include <gtest/gtest.h>

#include "vkr_api/Geometry.hpp"

using VKR::Matrix3d;
using VKR::Position;
using VKR::Transf;

TEST(Geometry, TransformsMovePoints) {
  struct Case {
    const char* name;
    Transf transform;
    Position in;
    Position out;
    double scaling;
  };
  const Case cases[] = {
      {"translation", Transf::Translation(10, 0, 0), {1, 2, 3}, {11, 2, 3}, 1},
      {"quarter turn", Transf::RotationZ(90), {1, 2, 0}, {-2, 1, 0}, 1},
      {"mirror", Transf::MirrorX(), {1, 2, 3}, {-1, 2, 3}, 1},
      {"scale", Transf::Scale(2), {1, 2, 3}, {2, 4, 6}, 2},
      {"zero scale", Transf::Scale(0), {1, 2, 3}, {0, 0, 0}, 0},
      {"negative scale", Transf::Scale(-1), {1, 2, 3}, {-1, -2, -3}, -1},
      {"scale then move", Transf::Translation(1, 0, 0) * Transf::Scale(2), {1, 1, 1}, {3, 2, 2}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Position p = c.in;
    p *= c.transform;
    EXPECT_EQ(p, c.out);
    EXPECT_EQ(c.transform.Scaling(), c.scaling);
  }
}

TEST(Geometry, MatrixHasThreeStates) {
  EXPECT_TRUE(Matrix3d().IsIdentity());
  EXPECT_EQ(Matrix3d().VKRTransf(), nullptr);
  const Matrix3d placed(Transf::Scale(3));
  EXPECT_FALSE(placed.IsIdentity());
  ASSERT_NE(placed.VKRTransf(), nullptr);
  EXPECT_EQ(placed.VKRTransf()->Scaling(), 3);
  const Matrix3d opaque = Matrix3d::WithoutTransf();
  EXPECT_FALSE(opaque.IsIdentity());
  EXPECT_EQ(opaque.VKRTransf(), nullptr);
  Matrix3d copy = placed;
  copy = opaque;
  EXPECT_EQ(copy.VKRTransf(), nullptr);
  EXPECT_NE(placed.VKRTransf(), nullptr);
}
