#pragma once
// Text types of the host: UTF-8 byte strings and wide strings, converted into each other.

#include <string>

#include "vkr_api/Export.hpp"

namespace VKR {

class UTF16String;

// UTF-8 text. Holds bytes as given; conversion from wide text always yields valid UTF-8.
class VKR_API_EXPORT UTF8String {
public:
  UTF8String();
  UTF8String(const char* text);  // NOLINT: implicit by design, like the host's own API
  UTF8String(const UTF8String& other);
  explicit UTF8String(const UTF16String& text);
  UTF8String& operator=(const UTF8String& other);
  UTF8String& operator=(const char* text);
  virtual ~UTF8String();

  // The stored bytes, NUL-terminated.
  const char* Value() const;

  bool operator==(const UTF8String& other) const;
  bool operator!=(const UTF8String& other) const { return !(*this == other); }

private:
  std::string m_bytes;
};

// Wide text. Whatever the width of wchar_t, characters outside the BMP survive a round trip
// through UTF-8: a 16-bit wchar_t holds them as surrogate pairs, a 32-bit one as code points.
class VKR_API_EXPORT UTF16String {
public:
  UTF16String();
  UTF16String(const wchar_t* text);  // NOLINT: implicit by design
  UTF16String(const UTF16String& other);
  // Decodes UTF-8; every ill-formed sequence becomes U+FFFD.
  explicit UTF16String(const UTF8String& text);
  UTF16String& operator=(const UTF16String& other);
  virtual ~UTF16String();

  // The text, NUL-terminated.
  const wchar_t* Value() const;

  bool operator==(const UTF16String& other) const;
  bool operator!=(const UTF16String& other) const { return !(*this == other); }

private:
  std::wstring m_text;
};

}  // namespace VKR
