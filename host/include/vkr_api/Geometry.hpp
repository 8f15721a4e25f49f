#pragma once
// Points, transforms and the host's matrix wrapper.

#include <memory>

#include "vkr_api/Export.hpp"

namespace VKR {

// A similarity transform: p' = scale * (R * p) + translation, with R orthogonal (a rotation,
// possibly with a mirror). The scale factor may be any value, 0 and negative ones included.
class VKR_API_EXPORT Transf {
public:
  Transf();  // identity
  // Rows of R, the translation and the uniform scale factor.
  Transf(const double (&rows)[3][3], double tx, double ty, double tz, double scale);

  static Transf Translation(double x, double y, double z);
  static Transf Scale(double factor);
  static Transf MirrorX();
  // Rotation about the Z axis by a number of degrees; multiples of 90 are exact.
  static Transf RotationZ(double degrees);

  // The product: first apply `first`, then *this.
  Transf operator*(const Transf& first) const;

  double Scaling() const;
  void Apply(double& x, double& y, double& z) const;

private:
  double m_rows[3][3];
  double m_translation[3];
  double m_scale;
};

class VKR_API_EXPORT Position {
public:
  Position();
  Position(double x, double y, double z);
  Position(const Position& other) = default;
  Position(Position&& other) noexcept = default;
  Position& operator=(const Position& other) = default;
  Position& operator=(Position&& other) noexcept = default;
  ~Position() = default;

  double X() const { return m_x; }
  double Y() const { return m_y; }
  double Z() const { return m_z; }
  double& X() { return m_x; }
  double& Y() { return m_y; }
  double& Z() { return m_z; }
  void SetX(double x) { m_x = x; }
  void SetY(double y) { m_y = y; }
  void SetZ(double z) { m_z = z; }
  void Set(double x, double y, double z);

  // Transforms the point in place.
  Position& operator*=(const Transf& transform);

  bool operator==(const Position& other) const;
  bool operator!=(const Position& other) const { return !(*this == other); }

private:
  double m_x;
  double m_y;
  double m_z;
};

// The host's placement matrix. It may be the identity, carry a transform, or be a
// non-identity matrix that cannot be expressed as a transform object.
class VKR_API_EXPORT Matrix3d {
public:
  Matrix3d();  // identity
  explicit Matrix3d(const Transf& transform);
  static Matrix3d WithoutTransf();  // not the identity, and no transform object
  Matrix3d(const Matrix3d& other);
  Matrix3d& operator=(const Matrix3d& other);
  ~Matrix3d();

  bool IsIdentity() const;
  // The transform, or null when the matrix has none.
  const Transf* VKRTransf() const;

private:
  bool m_identity;
  std::unique_ptr<Transf> m_transform;
};

}  // namespace VKR
