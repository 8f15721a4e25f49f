#pragma once
// The data string of a validation record, written without Boost's archive classes.

#include <string>

#include "STEPExtensionData/ValidationPropertiesExtensionData.hpp"

namespace VKR {
namespace STEPExtensionData {
namespace detail {

// Writes the text Boost's archive writes for the record into out. Returns false, leaving out
// unspecified, when an item is of a class this writer does not know (a class registered by the
// program itself), which the Boost-based writer then handles.
bool WriteValidationText(const ValidationPropertiesExtensionData& record, std::string& out);

// The record's text as Boost's archive classes write it: the reference the writer above is
// tested against.
void SaveValidationWithArchive(const ValidationPropertiesExtensionData& record, UTF8String& data);

}  // namespace detail
}  // namespace STEPExtensionData
}  // namespace VKR
