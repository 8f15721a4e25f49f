#include "vkr_api/Geometry.hpp"

#include <cmath>

namespace VKR {

Transf::Transf() : m_rows{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, m_translation{0, 0, 0}, m_scale(1) {}

Transf::Transf(const double (&rows)[3][3], double tx, double ty, double tz, double scale)
    : m_rows{{rows[0][0], rows[0][1], rows[0][2]},
             {rows[1][0], rows[1][1], rows[1][2]},
             {rows[2][0], rows[2][1], rows[2][2]}},
      m_translation{tx, ty, tz},
      m_scale(scale) {}

Transf Transf::Translation(double x, double y, double z) {
  const double rows[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  return Transf(rows, x, y, z, 1);
}

Transf Transf::Scale(double factor) {
  const double rows[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  return Transf(rows, 0, 0, 0, factor);
}

Transf Transf::MirrorX() {
  const double rows[3][3] = {{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  return Transf(rows, 0, 0, 0, 1);
}

Transf Transf::RotationZ(double degrees) {
  double c = 0;
  double s = 0;
  const double quarter = degrees / 90.0;
  if (quarter == std::floor(quarter)) {
    static const double kCos[4] = {1, 0, -1, 0};
    static const double kSin[4] = {0, 1, 0, -1};
    const auto index = static_cast<int>(std::fmod(std::fmod(quarter, 4.0) + 4.0, 4.0));
    c = kCos[index];
    s = kSin[index];
  } else {
    const double radians = degrees * std::acos(-1.0) / 180.0;
    c = std::cos(radians);
    s = std::sin(radians);
  }
  const double rows[3][3] = {{c, -s, 0}, {s, c, 0}, {0, 0, 1}};
  return Transf(rows, 0, 0, 0, 1);
}

Transf Transf::operator*(const Transf& first) const {
  Transf result;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      double sum = 0;
      for (int k = 0; k < 3; ++k) sum += m_rows[r][k] * first.m_rows[k][c];
      result.m_rows[r][c] = sum;
    }
  }
  double tx = first.m_translation[0];
  double ty = first.m_translation[1];
  double tz = first.m_translation[2];
  Apply(tx, ty, tz);
  result.m_translation[0] = tx;
  result.m_translation[1] = ty;
  result.m_translation[2] = tz;
  result.m_scale = m_scale * first.m_scale;
  return result;
}

double Transf::Scaling() const { return m_scale; }

void Transf::Apply(double& x, double& y, double& z) const {
  const double in[3] = {x, y, z};
  double out[3];
  for (int r = 0; r < 3; ++r) {
    out[r] = m_scale * (m_rows[r][0] * in[0] + m_rows[r][1] * in[1] + m_rows[r][2] * in[2]) +
             m_translation[r];
  }
  x = out[0];
  y = out[1];
  z = out[2];
}

Position::Position() : m_x(0), m_y(0), m_z(0) {}
Position::Position(double x, double y, double z) : m_x(x), m_y(y), m_z(z) {}

void Position::Set(double x, double y, double z) {
  m_x = x;
  m_y = y;
  m_z = z;
}

Position& Position::operator*=(const Transf& transform) {
  transform.Apply(m_x, m_y, m_z);
  return *this;
}

bool Position::operator==(const Position& other) const {
  return m_x == other.m_x && m_y == other.m_y && m_z == other.m_z;
}

Matrix3d::Matrix3d() : m_identity(true) {}
Matrix3d::Matrix3d(const Transf& transform)
    : m_identity(false), m_transform(std::make_unique<Transf>(transform)) {}

Matrix3d Matrix3d::WithoutTransf() {
  Matrix3d matrix;
  matrix.m_identity = false;
  return matrix;
}

Matrix3d::Matrix3d(const Matrix3d& other)
    : m_identity(other.m_identity),
      m_transform(other.m_transform ? std::make_unique<Transf>(*other.m_transform) : nullptr) {}

Matrix3d& Matrix3d::operator=(const Matrix3d& other) {
  if (this != &other) {
    m_transform = other.m_transform ? std::make_unique<Transf>(*other.m_transform) : nullptr;
    m_identity = other.m_identity;
  }
  return *this;
}

Matrix3d::~Matrix3d() = default;
bool Matrix3d::IsIdentity() const { return m_identity; }
const Transf* Matrix3d::VKRTransf() const { return m_transform.get(); }

}  // namespace VKR
