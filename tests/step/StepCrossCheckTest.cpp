// Volume, surface area and centroid as the reader reads them against what Open CASCADE's own
// reader of validation properties (STEPCAFControl_Reader in its validation-properties mode)
// attaches to the shapes of the same file. OCCT gives its values in millimetres. It takes the
// last point of a representation as the centroid, so in nist_ctc_04 it reports the centre of the
// independent points (the reader's PointGeomValidationProperties) as the solid's centroid; the
// centroids compared are therefore those of every item kind. Likewise it reads every area
// measure as the area (a wetted area, an independent surface's area in nist_ctc_02), so areas
// of every kind are compared.

#include <gtest/gtest.h>

#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_PrinterOStream.hxx>
#include <STEPCAFControl_Reader.hxx>
#include <TDF_ChildIterator.hxx>
#include <TDF_Label.hxx>
#include <TDocStd_Document.hxx>
#include <XCAFApp_Application.hxx>
#include <XCAFDoc_Area.hxx>
#include <XCAFDoc_Centroid.hxx>
#include <XCAFDoc_Volume.hxx>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "STEPExtensionData/STEP/StepReader.hpp"

namespace {

using namespace VKR;
using namespace VKR::STEPExtensionData;

struct Values {
  std::vector<double> volumes;
  std::vector<double> areas;
  std::vector<Position> centroids;
};

double Millimetres(UnitTypeEnum unit) {
  switch (unit) {
    case kUnitCentimeter: return 10;
    case kUnitMeter: return 1000;
    case kUnitInch: return 25.4;
    case kUnitFoot: return 304.8;
    default: return 1;
  }
}

Values OursInMillimetres(const std::string& path) {
  Values out;
  for (const STEP::Target& target : STEP::ReadFile(path).targets) {
    if (!target.validation) continue;
    for (std::size_t i = 0; i < target.validation->Size(); ++i) {
      const ValidationProperties* item = target.validation->ValidationPropertiesAt(i);
      const auto* geom = dynamic_cast<const GeomValidationProperties*>(item);
      if (geom == nullptr) continue;
      const double mm = Millimetres(geom->LengthUnit());
      double value = 0;
      Position centroid;
      bool hasCentroid = false;
      if (const auto* solid = dynamic_cast<const SolidGeomValidationProperties*>(item)) {
        if (solid->Volume(value)) out.volumes.push_back(value * mm * mm * mm);
        if (solid->WettedArea(value)) out.areas.push_back(value * mm * mm);
      }
      if (const auto* surface = dynamic_cast<const SurfaceGeomValidationProperties*>(item)) {
        if (surface->SurfaceArea(value)) out.areas.push_back(value * mm * mm);
      }
      if (const auto* bounded = dynamic_cast<const BoundedGeomValidationProperties*>(item)) {
        hasCentroid = bounded->Centroid(centroid);
      } else if (const auto* points = dynamic_cast<const PointGeomValidationProperties*>(item)) {
        hasCentroid = points->Centroid(centroid);
      }
      if (hasCentroid) out.centroids.emplace_back(centroid.X() * mm, centroid.Y() * mm, centroid.Z() * mm);
    }
  }
  return out;
}

Values Occt(const std::string& path) {
  Message::DefaultMessenger()->RemovePrinters(STANDARD_TYPE(Message_PrinterOStream));
  Handle(TDocStd_Document) document;
  XCAFApp_Application::GetApplication()->NewDocument("MDTV-XCAF", document);
  STEPCAFControl_Reader reader;
  reader.SetPropsMode(Standard_True);
  Values out;
  if (reader.ReadFile(path.c_str()) != IFSelect_RetDone || !reader.Transfer(document)) return out;
  for (TDF_ChildIterator it(document->Main(), Standard_True); it.More(); it.Next()) {
    Handle(XCAFDoc_Volume) volume;
    Handle(XCAFDoc_Area) area;
    Handle(XCAFDoc_Centroid) centroid;
    if (it.Value().FindAttribute(XCAFDoc_Volume::GetID(), volume)) out.volumes.push_back(volume->Get());
    if (it.Value().FindAttribute(XCAFDoc_Area::GetID(), area)) out.areas.push_back(area->Get());
    if (it.Value().FindAttribute(XCAFDoc_Centroid::GetID(), centroid)) {
      const gp_Pnt p = centroid->Get();
      out.centroids.emplace_back(p.X(), p.Y(), p.Z());
    }
  }
  XCAFApp_Application::GetApplication()->Close(document);
  return out;
}

bool HasValue(const std::vector<double>& values, double wanted) {
  for (double value : values) {
    if (std::fabs(value - wanted) <= 1e-9 * std::fabs(wanted)) return true;
  }
  return false;
}

bool HasPoint(const std::vector<Position>& points, const Position& wanted) {
  for (const Position& p : points) {
    const double distance = std::hypot(p.X() - wanted.X(), p.Y() - wanted.Y(), p.Z() - wanted.Z());
    if (distance <= 1e-9 * (1 + std::hypot(wanted.X(), wanted.Y(), wanted.Z()))) return true;
  }
  return false;
}

TEST(StepCrossCheck, EveryValueOcctAttachesIsOneTheReaderRead) {
  const std::vector<std::string> files = {
      std::string(STEPEXT_STEP_NIST_DIR) + "/nist_ctc_01_asme1_ap203.stp",
      std::string(STEPEXT_STEP_NIST_DIR) + "/nist_ctc_02_asme1_ap242-e2.stp",
      std::string(STEPEXT_STEP_NIST_DIR) + "/nist_ctc_04_asme1_ap242-e1.stp",
      std::string(STEPEXT_STEP_NIST_DIR) + "/nist_ftc_07_asme1_ap242-e2.stp",
      std::string(STEPEXT_STEP_CORPUS_DIR) + "/as1-tu-203.stp",
      std::string(STEPEXT_STEP_CORPUS_DIR) + "/bug28345_30338.stp"};
  for (const std::string& path : files) {
    if (!std::filesystem::is_regular_file(path)) continue;  // the shared corpus may be absent
    const Values occt = Occt(path);
    const Values ours = OursInMillimetres(path);
    EXPECT_FALSE(occt.volumes.empty() && occt.areas.empty() && occt.centroids.empty()) << path;
    for (double volume : occt.volumes) EXPECT_TRUE(HasValue(ours.volumes, volume)) << path << ": volume " << volume;
    for (double area : occt.areas) EXPECT_TRUE(HasValue(ours.areas, area)) << path << ": area " << area;
    for (const Position& c : occt.centroids) {
      EXPECT_TRUE(HasPoint(ours.centroids, c)) << path << ": centroid " << c.X() << " " << c.Y() << " " << c.Z();
    }
    std::printf("%s: OCCT attaches %zu volumes, %zu areas, %zu centroids\n", path.c_str(), occt.volumes.size(),
                occt.areas.size(), occt.centroids.size());
  }
}

}  // namespace
