#include <gtest/gtest.h>

#include <string>

#include "vkr_api/Strings.hpp"

using VKR::UTF16String;
using VKR::UTF8String;

TEST(Strings, Utf8DecodesToWideText) {
  const std::vector<std::pair<std::string, std::wstring>> cases = {
      {"", L""},
      {"abc", L"abc"},
      {"\xc3\xa9", L"\u00e9"},
      {"\xe2\x82\xac", L"\u20ac"},
      {"\xf0\x9f\x98\x80", L"\U0001F600"},
      {"\xf4\x8f\xbf\xbf", L"\U0010FFFF"},
      // Ill-formed input: each maximal bad subsequence becomes one U+FFFD.
      {"\xff", L"\uFFFD"},
      {"\x80z", L"\uFFFDz"},
      {"\xc3", L"\uFFFD"},
      {"\xe2\x82", L"\uFFFD"},
      {"\xe2\x82z", L"\uFFFDz"},
      {"\xc0\xaf", L"\uFFFD\uFFFD"},                      // overlong
      {"\xed\xa0\x80", L"\uFFFD\uFFFD\uFFFD"},            // surrogate
      {"\xf4\x90\x80\x80", L"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {"\xf0\x9f\x98", L"\uFFFD"},
  };
  for (const auto& [utf8, wide] : cases) {
    SCOPED_TRACE(utf8);
    EXPECT_EQ(UTF16String(UTF8String(utf8.c_str())), UTF16String(wide.c_str()));
  }
}

TEST(Strings, WideTextEncodesToUtf8AndBack) {
  for (const wchar_t* text :
       {L"", L"abc", L"\u00e9\u20ac", L"\U0001F600x\U00010348", L"\U0010FFFF"}) {
    const UTF8String utf8(UTF16String{text});
    EXPECT_EQ(UTF16String(utf8), UTF16String(text));
  }
  EXPECT_STREQ(UTF8String(UTF16String(L"\U0001F600")).Value(), "\xf0\x9f\x98\x80");
}

TEST(Strings, UnpairedSurrogatesEncodeAsReplacementCharacter) {
  std::wstring text = L"a";
  text += static_cast<wchar_t>(0xD800);
  text += L"b";
  EXPECT_STREQ(UTF8String(UTF16String(text.c_str())).Value(),
               "a\xef\xbf\xbd"
               "b");
}

TEST(Strings, CopiesAreIndependentAndNullReadsAsEmpty) {
  UTF16String original(L"one");
  UTF16String copy(original);
  copy = UTF16String(L"two");
  EXPECT_EQ(original, UTF16String(L"one"));
  EXPECT_STREQ(UTF8String(static_cast<const char*>(nullptr)).Value(), "");
  EXPECT_EQ(UTF16String(static_cast<const wchar_t*>(nullptr)), UTF16String());
}
