#include "Text.hpp"

#include <array>
#include <charconv>
#include <cstdio>
#include <nlohmann/json.hpp>

namespace extdata {

std::string FormatDouble(double value) {
  std::array<char, 64> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  return std::string(buffer.data(), result.ptr);
}

std::string FormatPoint(const VKR::Position& point) {
  return FormatDouble(point.X()) + " " + FormatDouble(point.Y()) + " " + FormatDouble(point.Z());
}

std::string FormatUnit(std::int32_t unit) {
  static const char* const kNames[] = {"unspecified", "millimeter", "centimeter",
                                       "meter",       "inch",       "foot"};
  const char* name = unit >= 0 && unit <= 5 ? kNames[unit] : "unknown unit";
  return std::to_string(unit) + " (" + name + ")";
}

std::string Quote(const std::string& utf8) {
  // Text from the library is valid UTF-8; replace rather than throw if it ever is not.
  return nlohmann::json(utf8).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string OneLine(const std::string& message) {
  constexpr std::size_t kLimit = 300;
  std::string line;
  for (std::size_t at = 0; at < message.size(); ++at) {
    const auto byte = static_cast<unsigned char>(message[at]);
    if (line.size() >= kLimit && (byte & 0xC0) != 0x80) {
      line += "...";
      break;
    }
    if (byte == '\n') {
      line += "\\n";
    } else if (byte < 0x20 || byte == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      line += escape;
    } else {
      line += message[at];
    }
  }
  return line;
}

std::string ToUtf8(const VKR::UTF16String& text) { return VKR::UTF8String(text).Value(); }

VKR::UTF16String FromUtf8(const std::string& utf8, const std::string& where) {
  if (utf8.find('\0') != std::string::npos)
    throw InputError(where + ": a string must not contain the character U+0000");
  return VKR::UTF16String(VKR::UTF8String(utf8.c_str()));
}

}  // namespace extdata
