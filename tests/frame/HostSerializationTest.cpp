// How positions and wide strings appear in data strings, seen through the records that hold them.

#include <gtest/gtest.h>

#include <string>

#include "STEPExtensionData/UDAExtensionData.hpp"
#include "STEPExtensionData/ValidationPropertiesExtensionData.hpp"
#include "support/TestSupport.hpp"

using namespace VKR;
using namespace VKR::STEPExtensionData;

namespace {

const std::string kUdaPrefix = "22 serialization::archive 16 0 0 1 1 0\n0 0 0 1 0 3 1 0\n1 0 0 ";

// The data string of a UDA record with one group of the given name and no attributes.
std::string GroupText(const UTF16String& name) {
  UDAExtensionData record;
  auto* group = new UDAPropertyGroup();
  group->SetName(name);
  record.AddItem(group);
  return stepext_test::SaveText(record);
}

UTF16String GroupNameOf(const std::string& text) {
  UDAExtensionData record;
  stepext_test::LoadText(record, text);
  return record.ItemAt(0)->Name();
}

}  // namespace

TEST(HostSerialization, PositionIsThreeDoublesAfterItsClassPreamble) {
  ValidationPropertiesExtensionData record;
  auto* assembly = new AssemblyValidationProperties();
  assembly->SetNotionalSolidsCentroid(Position(1, 2, 3));
  record.AddValidationProperties(assembly);
  EXPECT_EQ(stepext_test::SaveText(record),
            "22 serialization::archive 16 0 0 1 1 0\n0 0 0 1 0 4 47 "
            "STEPExtensionData::AssemblyValidationProperties 0 0 0 0 1 0\n1 0 -1 1 0 0 "
            "1.00000000000000000e+00 2.00000000000000000e+00 3.00000000000000000e+00");
}

TEST(HostSerialization, StringsAreWrittenAsTheirUtf8Bytes) {
  const std::vector<std::pair<UTF16String, std::string>> cases = {
      {UTF16String(L""), "0  0 0 0 0 0 0"},
      {UTF16String(L"G"), "1 G 0 0 0 0 0 0"},
      {UTF16String(L"a b\nc"), "5 a b\nc 0 0 0 0 0 0"},
      {UTF16String(L"\u00e9\u20ac\U0001F600"),
       "9 \xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80 0 0 0 0 0 0"},
      {UTF16String(L"ab\0cd"), "2 ab 0 0 0 0 0 0"},
  };
  for (const auto& [name, body] : cases) {
    SCOPED_TRACE(body);
    EXPECT_EQ(GroupText(name), kUdaPrefix + body);
  }
}

TEST(HostSerialization, StringsRoundTrip) {
  for (const wchar_t* text :
       {L"", L" ", L"plain", L"two  spaces\nand a line", L"\u00fc\u00df\u4e2d\u6587",
        L"\U0001F600\U00010348 outside the BMP", L"\uFFFD"}) {
    SCOPED_TRACE(UTF8String(UTF16String(text)).Value());
    EXPECT_EQ(GroupNameOf(GroupText(text)), UTF16String(text));
  }
}

TEST(HostSerialization, IllFormedUtf8ReadsAsReplacementCharacters) {
  const std::string text = kUdaPrefix + "4 a\xff\xc3z 0 0 0 0 0 0";
  EXPECT_EQ(GroupNameOf(text), UTF16String(L"a\uFFFD\uFFFDz"));
}
