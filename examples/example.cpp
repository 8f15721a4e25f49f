// Writes a validation record and a UDA record into host contents and reads them back.

#include <iostream>

#include "STEPExtensionData/UDAExtensionData.hpp"
#include "STEPExtensionData/ValidationPropertiesExtensionData.hpp"

using namespace VKR;
using namespace VKR::STEPExtensionData;

int main() {
  ValidationPropertiesExtensionData validation;
  auto* solid = new SolidGeomValidationProperties();
  solid->SetVolume(1000.0);
  solid->SetCentroid(Position(5, 5, 5));
  validation.AddValidationProperties(solid);
  const ExtensionDataContent content = validation.AsExtensionDataContent(kUnitMillimeter);
  std::cout << content.TypeId().Value() << "\n" << content.Data().Value() << "\n\n";

  ValidationPropertiesExtensionData loaded;
  loaded.Init(content, true);
  double volume = 0;
  const auto* item =
      dynamic_cast<const SolidGeomValidationProperties*>(loaded.ValidationPropertiesAt(0));
  if (item == nullptr || item->Volume(volume) != kValueSpecified) return 1;
  std::cout << "volume " << volume << " in unit " << item->LengthUnit() << "\n\n";

  UDAExtensionData uda;
  auto* group = new UDAPropertyGroup();
  group->SetName(L"Material");
  UserAttribute density;
  density.SetValueName(L"density");
  density.SetValue(7.85);
  group->AddItem(density);
  uda.AddItem(group);
  std::cout << uda.AsExtensionDataContent(kUnitMillimeter).Data().Value() << "\n";
  return 0;
}
