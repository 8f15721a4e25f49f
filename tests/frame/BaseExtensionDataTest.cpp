#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "STEPExtensionData/BaseExtensionData.hpp"
#include "support/TestSupport.hpp"

using namespace VKR;
using namespace VKR::STEPExtensionData;

namespace {

// A record that only notes which hooks Init calls, in order.
class RecordingRecord : public BaseExtensionData {
public:
  UTF8String GetExtensionDataTypeId() const override { return "RECORDING"; }
  void TransformBy(const Transf& transform) override {
    calls.push_back("TransformBy");
    scaling = transform.Scaling();
  }
  void SetLengthUnit(UnitTypeEnum unit) override {
    calls.push_back("SetLengthUnit");
    this->unit = unit;
  }
  std::vector<std::string> calls;
  double scaling = 0;
  UnitTypeEnum unit = kUnitUnspecified;
};

const std::string kBaseText = "22 serialization::archive 16 0 0";

struct InitCase {
  const char* name;
  bool apply;
  Matrix3d matrix;
  std::vector<std::string> expectedCalls;
};

}  // namespace

TEST(BaseExtensionData, SavesOnlyTheHeaderAndItsEmptyPart) {
  RecordingRecord record;
  EXPECT_EQ(stepext_test::SaveText(record), kBaseText);
}

TEST(BaseExtensionData, AsExtensionDataContentCarriesTypeIdUnitAndText) {
  RecordingRecord record;
  const ExtensionDataContent content = record.AsExtensionDataContent(kUnitInch);
  EXPECT_STREQ(content.TypeId().Value(), "RECORDING");
  EXPECT_EQ(content.LengthUnit(), kUnitInch);
  EXPECT_EQ(content.ObjectPathType(), 0);
  EXPECT_TRUE(content.Transform().IsIdentity());
  EXPECT_EQ(std::string(content.Data().Value()), kBaseText);
}

TEST(BaseExtensionData, InitRunsTheHooksTheContentAsksFor) {
  const std::vector<InitCase> cases = {
      {"flag false", false, Matrix3d(Transf::Scale(2)), {}},
      {"identity", true, Matrix3d(), {"SetLengthUnit"}},
      {"no transform object", true, Matrix3d::WithoutTransf(), {"SetLengthUnit"}},
      {"with transform", true, Matrix3d(Transf::Scale(2)), {"TransformBy", "SetLengthUnit"}},
  };
  for (const InitCase& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingRecord record;
    ExtensionDataContent content(record.GetExtensionDataTypeId(), kBaseText.c_str(), kUnitMeter,
                                 ExtensionDataContent::kObjectPathDefault);
    content.SetTransform(c.matrix);
    record.Init(content, c.apply);
    EXPECT_EQ(record.calls, c.expectedCalls);
    if (!c.expectedCalls.empty()) {
      EXPECT_EQ(record.unit, kUnitMeter);
    }
    if (c.expectedCalls.size() == 2) {
      EXPECT_EQ(record.scaling, 2);
    }
  }
}

TEST(BaseExtensionData, InitWithDataThatIsNoArchiveThrowsAndRunsNoHook) {
  for (const stepext_test::RefusedHeader& c : stepext_test::RefusedHeaders()) {
    SCOPED_TRACE(c.why);
    const std::string& text = c.text;
    const std::string& message = c.error;
    RecordingRecord record;
    ExtensionDataContent content(record.GetExtensionDataTypeId(), text.c_str(), kUnitMeter,
                                 ExtensionDataContent::kObjectPathDefault);
    content.SetTransform(Matrix3d(Transf::Scale(2)));
    EXPECT_EQ(stepext_test::ErrorOf([&] { record.Init(content, true); }), message);
    EXPECT_TRUE(record.calls.empty());
  }
}
