#include "vkr_api/Strings.hpp"

#include <cstdint>

namespace VKR {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Decodes one code point starting at bytes[i] and advances i. An ill-formed sequence yields
// U+FFFD and consumes its maximal valid prefix (at least one byte), as Unicode recommends.
char32_t DecodeOne(const std::string& bytes, std::size_t& i) {
  const auto lead = static_cast<unsigned char>(bytes[i++]);
  if (lead < 0x80) return lead;
  int length = 0;
  char32_t code = 0;
  unsigned char low = 0x80;   // bounds of the second byte, which exclude overlong forms,
  unsigned char high = 0xBF;  // surrogates and values above U+10FFFF
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return kReplacement;
  }
  for (int k = 1; k < length; ++k) {
    if (i >= bytes.size()) return kReplacement;
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (k == 1 ? (byte < low || byte > high) : !IsContinuation(byte)) return kReplacement;
    code = (code << 6) | (byte & 0x3F);
    ++i;
  }
  return code;
}

void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

void AppendWide(std::wstring& out, char32_t code) {
  if constexpr (sizeof(wchar_t) == 2) {
    if (code >= 0x10000) {
      code -= 0x10000;
      out += static_cast<wchar_t>(0xD800 + (code >> 10));
      out += static_cast<wchar_t>(0xDC00 + (code & 0x3FF));
      return;
    }
  }
  out += static_cast<wchar_t>(code);
}

bool IsSurrogate(char32_t code) { return code >= 0xD800 && code <= 0xDFFF; }

std::string WideToUtf8(const std::wstring& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto code = static_cast<char32_t>(static_cast<std::make_unsigned_t<wchar_t>>(text[i]));
    if constexpr (sizeof(wchar_t) == 2) {
      if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size()) {
        const auto next =
            static_cast<char32_t>(static_cast<std::make_unsigned_t<wchar_t>>(text[i + 1]));
        if (next >= 0xDC00 && next <= 0xDFFF) {
          code = 0x10000 + ((code - 0xD800) << 10) + (next - 0xDC00);
          ++i;
        }
      }
    }
    if (IsSurrogate(code) || code > 0x10FFFF) code = kReplacement;
    AppendUtf8(out, code);
  }
  return out;
}

std::wstring Utf8ToWide(const std::string& bytes) {
  std::wstring out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) AppendWide(out, DecodeOne(bytes, i));
  return out;
}

}  // namespace

UTF8String::UTF8String() = default;
UTF8String::UTF8String(const char* text) : m_bytes(text ? text : "") {}
UTF8String::UTF8String(const UTF8String& other) = default;
UTF8String::UTF8String(const UTF16String& text) : m_bytes(WideToUtf8(text.Value())) {}
UTF8String& UTF8String::operator=(const UTF8String& other) = default;
UTF8String& UTF8String::operator=(const char* text) {
  m_bytes = text ? text : "";
  return *this;
}
UTF8String::~UTF8String() = default;
const char* UTF8String::Value() const { return m_bytes.c_str(); }
bool UTF8String::operator==(const UTF8String& other) const { return m_bytes == other.m_bytes; }

UTF16String::UTF16String() = default;
UTF16String::UTF16String(const wchar_t* text) : m_text(text ? text : L"") {}
UTF16String::UTF16String(const UTF16String& other) = default;
UTF16String::UTF16String(const UTF8String& text) : m_text(Utf8ToWide(text.Value())) {}
UTF16String& UTF16String::operator=(const UTF16String& other) = default;
UTF16String::~UTF16String() = default;
const wchar_t* UTF16String::Value() const { return m_text.c_str(); }
bool UTF16String::operator==(const UTF16String& other) const { return m_text == other.m_text; }

}  // namespace VKR
