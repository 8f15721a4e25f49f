#pragma once
// Axis-aligned box of two corners. A box whose minimum exceeds its maximum on some axis is
// invalid: the state of a box that holds no point yet.

#include "STEPExtensionData/ArchiveAccess.hpp"
#include "STEPExtensionData/Export.hpp"
#include "vkr_api/Geometry.hpp"

namespace VKR {
namespace STEPExtensionData {

class STEPEXT_EXPORT BoundingBox {
public:
  // Minimum (0, 0, 0), maximum (-1, -1, -1): invalid.
  BoundingBox();
  // Stores the corners as given; nothing is compared or ordered.
  BoundingBox(const Position& minPoint, const Position& maxPoint);
  BoundingBox(const BoundingBox& other) = default;
  BoundingBox(BoundingBox&& other) noexcept = default;
  BoundingBox& operator=(const BoundingBox& other) = default;
  BoundingBox& operator=(BoundingBox&& other) noexcept = default;
  ~BoundingBox() = default;

  // False when the minimum exceeds the maximum on some axis; a NaN never makes a box invalid.
  bool IsValid() const;
  void Invalidate();
  // Grows the box to include the point; an invalid box becomes a box of zero size at it.
  BoundingBox& operator|=(const Position& point);
  // Replaces a valid box by the axis-aligned box around its eight transformed corners, so that
  // it still contains what it contained. An invalid box stays as it is.
  const BoundingBox& operator*=(const Transf& transform);

  Position MinPoint() const;
  Position MaxPoint() const;

private:
  STEPEXT_ARCHIVE_MEMBERS;

  Position m_min;
  Position m_max;
};

}  // namespace STEPExtensionData
}  // namespace VKR
