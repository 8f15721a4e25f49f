// Reads a small STEP text through the installed STEP reading component.

#include <cstdio>
#include <string>

#include "STEPExtensionData/STEP/StepReader.hpp"

int main() {
  const std::string text =
      "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION((''),'2;1');\nFILE_NAME('','',(''),(''),'','','');\n"
      "FILE_SCHEMA(('AP242_MANAGED_MODEL_BASED_3D_ENGINEERING_MIM_LF'));\nENDSEC;\nDATA;\n"
      "#1=(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT(.MILLI.,.METRE.));\n"
      "#2=(GEOMETRIC_REPRESENTATION_CONTEXT(3)GLOBAL_UNIT_ASSIGNED_CONTEXT((#1))REPRESENTATION_CONTEXT('',''));\n"
      "#3=DERIVED_UNIT_ELEMENT(#1,3.);\n#4=DERIVED_UNIT((#3));\n#5=SHAPE_ASPECT('body','',$,.F.);\n"
      "#6=PROPERTY_DEFINITION('geometric validation property','',#5);\n"
      "#7=PROPERTY_DEFINITION_REPRESENTATION(#6,#8);\n#8=REPRESENTATION('',(#9),#2);\n"
      "#9=MEASURE_REPRESENTATION_ITEM('volume measure',VOLUME_MEASURE(1000.),#4);\nENDSEC;\nEND-ISO-10303-21;\n";
  using namespace VKR::STEPExtensionData;
  const STEP::ReadResult result = STEP::ReadBuffer(text.data(), text.size());
  double volume = 0;
  const auto* solid = result.targets.size() == 1 && result.targets[0].validation
                          ? dynamic_cast<const SolidGeomValidationProperties*>(
                                result.targets[0].validation->ValidationPropertiesAt(0))
                          : nullptr;
  if (solid == nullptr || solid->Volume(volume) != VKR::kValueSpecified || volume != 1000.0 ||
      result.targets[0].entity != 5) {
    std::fprintf(stderr, "unexpected result\n");
    return 1;
  }
  std::printf("step reader consumer: ok\n");
  return 0;
}
