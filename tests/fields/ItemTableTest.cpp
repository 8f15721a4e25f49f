// An item class the library does not have, added the way a new class is added: the class with
// its archive functions, its traits and registration, and one entry in the field table. It then
// saves, loads, shows and goes through JSON and back like the library's own classes.

#include <gtest/gtest.h>

#include <boost/serialization/base_object.hpp>
#include <sstream>
#include <string>

#include "Input.hpp"
#include "ItemFields.hpp"
#include "RecordJson.hpp"
#include "STEPExtensionData/ValidationPropertiesExtensionData.hpp"
#include "Show.hpp"
#include "validation/ItemRegistration.hpp"
#include "validation/ValidationSerialization.hpp"

namespace item_table_test {

using namespace VKR;
using namespace VKR::STEPExtensionData;

// A mass, which neither a transform nor a unit changes.
class MassValidationProperties : public GeomValidationProperties {
public:
  IsValueSpecifiedEnum Mass(double& mass) const {
    if (!m_specified) return kValueNotSpecified;
    mass = m_mass;
    return kValueSpecified;
  }
  void SetMass(double mass) {
    m_specified = true;
    m_mass = mass;
  }
  void ClearMass() { m_specified = false; }

private:
  friend class boost::serialization::access;
  template <class Archive>
  void serialize(Archive& archive, unsigned int /*version*/) {
    archive& boost::serialization::base_object<GeomValidationProperties>(*this);
    archive& m_specified;
    archive& m_mass;
  }

  bool m_specified = false;
  double m_mass = 0;
};

}  // namespace item_table_test

STEPEXT_VALIDATION_ITEM_TRAITS(item_table_test::MassValidationProperties,
                               "STEPExtensionData::MassValidationProperties")

namespace item_table_test {
namespace {

namespace fields = VKR::STEPExtensionData::fields;

// The one table entry, and the class made known to the archives.
const bool kRegistered = [] {
  detail::RegisterValidationItem<MassValidationProperties>();
  fields::AddItemClass(fields::build::Entry<MassValidationProperties>(
      "MassValidationProperties",
      {fields::build::LengthUnit(),
       fields::build::Optional("mass", "mass", fields::Kind::kMeasure, fields::Dimension::kNone,
                               fields::Comparison::kRelative, &MassValidationProperties::Mass,
                               &MassValidationProperties::SetMass,
                               &MassValidationProperties::ClearMass)}));
  return true;
}();

std::string SaveText(const ValidationPropertiesExtensionData& record) {
  return record.AsExtensionDataContent(kUnitMillimeter).Data().Value();
}

// A mass item of 12.5 in millimetres, then a curve of length 3, as the tool would load them.
extdata::LoadedRecord Sample() {
  ValidationPropertiesExtensionData record;
  auto* mass = new MassValidationProperties();
  mass->SetLengthUnit(kUnitMillimeter);
  mass->SetMass(12.5);
  record.AddValidationProperties(mass);
  auto* curve = new CurveGeomValidationProperties();
  curve->SetLength(3);
  record.AddValidationProperties(curve);
  return extdata::LoadRecord(SaveText(record), extdata::Kind::kValidation);
}

TEST(ItemTable, ASeventhClassSavesAndLoads) {
  ASSERT_TRUE(kRegistered);
  const extdata::LoadedRecord loaded = Sample();
  ASSERT_EQ(loaded.validation->Size(), 2u);
  const auto* mass =
      dynamic_cast<const MassValidationProperties*>(loaded.validation->ValidationPropertiesAt(0));
  ASSERT_NE(mass, nullptr);
  double value = 0;
  EXPECT_EQ(mass->Mass(value), kValueSpecified);
  EXPECT_EQ(value, 12.5);
  EXPECT_EQ(mass->LengthUnit(), kUnitMillimeter);
  EXPECT_NE(dynamic_cast<const CurveGeomValidationProperties*>(
                loaded.validation->ValidationPropertiesAt(1)),
            nullptr);
}

TEST(ItemTable, ASeventhClassShowsItsFields) {
  std::ostringstream out;
  extdata::ShowRecord(Sample(), out);
  EXPECT_NE(out.str().find("  [0] MassValidationProperties\n"
                           "    unit: 1 (millimeter)\n"
                           "    mass: 12.5\n"
                           "  [1] CurveGeomValidationProperties\n"),
            std::string::npos)
      << out.str();
}

TEST(ItemTable, ASeventhClassGoesThroughJsonAndBack) {
  const extdata::LoadedRecord loaded = Sample();
  const extdata::Json json = extdata::RecordToJson(loaded);
  const extdata::Json& item = json.at("items").at(0);
  EXPECT_EQ(item.at("class"), "MassValidationProperties");
  EXPECT_EQ(item.at("lengthUnit"), 1);
  EXPECT_EQ(item.at("mass"), 12.5);
  const extdata::PackedRecord packed = extdata::PackRecord(json);
  EXPECT_EQ(packed.data, SaveText(*loaded.validation));
}

}  // namespace
}  // namespace item_table_test
