// A program built against the installed package only. It writes a validation record and a UDA
// record into host contents, reads both back and checks the values, and makes sure a broken
// data string reaches it as a boost::archive::archive_exception it can catch.

#include <boost/archive/archive_exception.hpp>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "STEPExtensionData/UDAExtensionData.hpp"
#include "STEPExtensionData/ValidationPropertiesExtensionData.hpp"

using namespace VKR;
using namespace VKR::STEPExtensionData;

namespace {

int Fail(const char* what) {
  std::fprintf(stderr, "consumer: %s\n", what);
  return 1;
}

}  // namespace

int main() {
  ValidationPropertiesExtensionData validation;
  auto* solid = new SolidGeomValidationProperties();
  solid->SetVolume(1000.0);
  validation.AddValidationProperties(solid);
  ExtensionDataContent validationContent = validation.AsExtensionDataContent(kUnitMillimeter);
  if (validationContent.TypeId() != ValidationPropertiesExtensionData::kExtensionDataTypeId) {
    return Fail("validation content has the wrong type id");
  }
  // Placed at scale 2, the volume comes back eight times larger.
  validationContent.SetTransform(Matrix3d(Transf::Scale(2.0)));
  ValidationPropertiesExtensionData loadedValidation;
  loadedValidation.Init(validationContent, true);
  const auto* loadedSolid = dynamic_cast<const SolidGeomValidationProperties*>(
      loadedValidation.ValidationPropertiesAt(0));
  double volume = 0;
  if (loadedValidation.Size() != 1 || loadedSolid == nullptr ||
      loadedSolid->Volume(volume) != kValueSpecified || volume != 8000.0) {
    return Fail("validation record did not come back");
  }

  UDAExtensionData uda;
  auto* group = new UDAPropertyGroup();
  group->SetName(L"Material");
  UserAttribute density;
  density.SetValueName(L"density");
  density.SetValue(7.85);
  group->AddItem(density);
  uda.AddItem(group);
  UDAExtensionData loadedUda;
  loadedUda.Init(uda.AsExtensionDataContent(kUnitMillimeter), false);
  if (loadedUda.ItemCount() != 1 || loadedUda.ItemAt(0) == nullptr ||
      loadedUda.ItemAt(0)->Name() != UTF16String(L"Material") ||
      loadedUda.ItemAt(0)->ItemCount() != 1) {
    return Fail("UDA group did not come back");
  }
  UserAttribute loadedDensity = loadedUda.ItemAt(0)->ItemAt(0);
  double value = 0;
  if (loadedDensity.ValueName() != UTF16String(L"density") || !loadedDensity.IsDouble(value) ||
      value != 7.85) {
    return Fail("UDA attribute did not come back");
  }

  UDAExtensionData broken;
  try {
    broken.Init(ExtensionDataContent(UDAExtensionData::kExtensionDataTypeId,
                                     "22 serialization::archive 16 broken", kUnitMillimeter,
                                     ExtensionDataContent::kObjectPathDefault),
                false);
    return Fail("a broken data string loaded");
  } catch (const boost::archive::archive_exception&) {
  }

  // The additions of 1.1: owned items by std::unique_ptr, moves, range-for, typed setters and
  // queries on const attributes.
  ValidationPropertiesExtensionData added;
  auto assembly = std::make_unique<AssemblyValidationProperties>();
  assembly->SetNumberOfChildren(3);
  added.AddValidationProperties(std::move(assembly));
  ValidationPropertiesExtensionData movedValidation(std::move(added));
  std::size_t items = 0;
  for (const ValidationProperties* item : movedValidation) {
    const auto* entry = dynamic_cast<const AssemblyValidationProperties*>(item);
    if (entry == nullptr || entry->NumberOfChildren() != 3) return Fail("moved item is lost");
    ++items;
  }
  if (items != 1 || added.Size() != 0) return Fail("move left the wrong items");

  auto namedGroup = std::make_unique<UDAPropertyGroup>();
  UserAttribute count;
  count.SetValue(std::size_t{12});
  namedGroup->AddItem(count);
  UserAttribute label;
  label.SetValue(std::string("Stahl"));
  namedGroup->AddItem(label);
  try {
    count.SetValue(static_cast<long long>(1) << 40);
    return Fail("a value beyond int was stored");
  } catch (const std::out_of_range&) {
  }
  UDAExtensionData groups;
  groups.AddItem(std::move(namedGroup));
  UDAExtensionData movedGroups;
  movedGroups = std::move(groups);
  int stored = 0;
  std::size_t attributes = 0;
  for (UDAPropertyGroup* each : movedGroups) {
    for (const UserAttribute& attribute : *each) {
      ++attributes;
      if (attribute.ValueType() == UserAttribute::kValueTypeInt && !attribute.IsInt(stored)) {
        return Fail("const query failed");
      }
    }
  }
  if (attributes != 2 || stored != 12) return Fail("moved groups are lost");

  std::puts("consumer: both records came back");
  return 0;
}
