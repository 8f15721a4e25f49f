#pragma once
// Validation property items: measured properties of one model object, each tagged with the
// length unit its lengths, areas and volumes are expressed in.
//
// Optional values come as a getter that fills a reference and returns whether the value is
// specified (leaving the reference alone when it is not), a setter and a clearer.

#include <cstdint>

#include "STEPExtensionData/ArchiveAccess.hpp"
#include "STEPExtensionData/BoundingBox.hpp"
#include "STEPExtensionData/Export.hpp"
#include "vkr_api/Geometry.hpp"
#include "vkr_api/Types.hpp"

namespace VKR {
namespace STEPExtensionData {

// Root of the item tree. Items are handled through pointers and cannot be copied.
class STEPEXT_EXPORT ValidationProperties {
public:
  virtual ~ValidationProperties();
  ValidationProperties(const ValidationProperties&) = delete;
  ValidationProperties& operator=(const ValidationProperties&) = delete;

  // Moves the item with the model. Overrides run their base's first; only specified values
  // change, and the length unit never does.
  virtual void TransformBy(const Transf& transform);

protected:
  ValidationProperties();

private:
  STEPEXT_ARCHIVE_MEMBERS;
};

class STEPEXT_EXPORT GeomValidationProperties : public ValidationProperties {
public:
  ~GeomValidationProperties() override;

  UnitTypeEnum LengthUnit() const;
  // Re-tags the item; no stored value is converted.
  void SetLengthUnit(UnitTypeEnum unit);

protected:
  GeomValidationProperties();

private:
  STEPEXT_ARCHIVE_MEMBERS;
  struct Record;
  Record* m_geom;
};

// Bounded geometry: an optional centroid and the independent-geometry flag.
class STEPEXT_EXPORT BoundedGeomValidationProperties : public GeomValidationProperties {
public:
  ~BoundedGeomValidationProperties() override;

  IsValueSpecifiedEnum Centroid(Position& centroid) const;
  void SetCentroid(const Position& centroid);
  void ClearCentroid();
  bool IndependentGeometry() const;
  void SetIndependentGeometry(bool independent);

  void TransformBy(const Transf& transform) override;

protected:
  BoundedGeomValidationProperties();

private:
  STEPEXT_ARCHIVE_MEMBERS;
  struct Record;
  Record* m_bounded;
};

class STEPEXT_EXPORT CurveGeomValidationProperties : public BoundedGeomValidationProperties {
public:
  CurveGeomValidationProperties();
  ~CurveGeomValidationProperties() override;

  IsValueSpecifiedEnum Length(double& length) const;
  void SetLength(double length);
  void ClearLength();

  // Scales a specified length by the magnitude of the transform's scale factor.
  void TransformBy(const Transf& transform) override;

private:
  STEPEXT_ARCHIVE_MEMBERS;
  struct Record;
  Record* m_curve;
};

class STEPEXT_EXPORT SurfaceGeomValidationProperties : public BoundedGeomValidationProperties {
public:
  SurfaceGeomValidationProperties();
  ~SurfaceGeomValidationProperties() override;

  IsValueSpecifiedEnum SurfaceArea(double& area) const;
  void SetSurfaceArea(double area);
  void ClearSurfaceArea();

  // Scales a specified area by the square of the transform's scale factor.
  void TransformBy(const Transf& transform) override;

private:
  STEPEXT_ARCHIVE_MEMBERS;
  struct Record;
  Record* m_surface;
};

class STEPEXT_EXPORT SolidGeomValidationProperties : public SurfaceGeomValidationProperties {
public:
  SolidGeomValidationProperties();
  ~SolidGeomValidationProperties() override;

  IsValueSpecifiedEnum Volume(double& volume) const;
  void SetVolume(double volume);
  void ClearVolume();
  IsValueSpecifiedEnum WettedArea(double& area) const;
  void SetWettedArea(double area);
  void ClearWettedArea();

  // Volume by the cube of the scale factor's magnitude, wetted area by its square.
  void TransformBy(const Transf& transform) override;

private:
  STEPEXT_ARCHIVE_MEMBERS;
  struct Record;
  Record* m_solid;
};

// A set of points: their number and an optional centroid.
class STEPEXT_EXPORT PointGeomValidationProperties : public GeomValidationProperties {
public:
  PointGeomValidationProperties();
  ~PointGeomValidationProperties() override;

  std::uint64_t NumberOfPoints() const;
  void SetNumberOfPoints(std::uint64_t count);
  IsValueSpecifiedEnum Centroid(Position& centroid) const;
  void SetCentroid(const Position& centroid);
  void ClearCentroid();

  void TransformBy(const Transf& transform) override;

private:
  STEPEXT_ARCHIVE_MEMBERS;
  struct Record;
  Record* m_point;
};

class STEPEXT_EXPORT BoundingBoxValidationProperties : public GeomValidationProperties {
public:
  BoundingBoxValidationProperties();
  ~BoundingBoxValidationProperties() override;

  STEPExtensionData::BoundingBox BoundingBox() const;
  // Stored as given: neither tested for validity nor normalised.
  void SetBoundingBox(const STEPExtensionData::BoundingBox& box);

  void TransformBy(const Transf& transform) override;

private:
  STEPEXT_ARCHIVE_MEMBERS;
  STEPExtensionData::BoundingBox m_box;
};

// An assembly: its number of children (-1 until set) and an optional notional solids centroid.
class STEPEXT_EXPORT AssemblyValidationProperties : public GeomValidationProperties {
public:
  AssemblyValidationProperties();
  ~AssemblyValidationProperties() override;

  int NumberOfChildren() const;
  void SetNumberOfChildren(int count);
  IsValueSpecifiedEnum NotionalSolidsCentroid(Position& centroid) const;
  void SetNotionalSolidsCentroid(const Position& centroid);
  void ClearNotionalSolidsCentroid();

  void TransformBy(const Transf& transform) override;

private:
  STEPEXT_ARCHIVE_MEMBERS;
  struct Record;
  Record* m_assembly;
};

}  // namespace STEPExtensionData
}  // namespace VKR
