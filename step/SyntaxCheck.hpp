#pragma once
// A check of the Part 21 exchange structure's syntax, run before Open CASCADE parses the text.
// OCCT 7.6 recovers from a syntax error by dropping records, and some such recoveries leave
// its record tables inconsistent: loading then dereferences a null entity (for example after
// FIA('',(''),('')'',,('x')) in the header, or the same record in the data section), and it
// keeps instance numbers as ints (#3333333318 crashes its loader, #4294967297 becomes #1). Only
// text that passes this check is handed to OCCT. The check builds nothing; it only accepts or
// refuses.

#include <cstddef>
#include <optional>
#include <string>

namespace VKR {
namespace STEPExtensionData {
namespace STEP {
namespace detail {

// Nothing when the text is a well-formed exchange structure (header section, one or more data
// sections, end marker) whose instance numbers fit an int and are defined once; otherwise a
// one-line message with the line of the first error.
std::optional<std::string> Part21SyntaxError(const char* data, std::size_t size);

}  // namespace detail
}  // namespace STEP
}  // namespace STEPExtensionData
}  // namespace VKR
