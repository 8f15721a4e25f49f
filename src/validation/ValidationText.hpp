#pragma once
// The data string of a validation record, written without Boost's archive classes.

#include <cstddef>
#include <string>

#include "STEPExtensionData/ValidationPropertiesExtensionData.hpp"

namespace VKR {
namespace STEPExtensionData {
namespace detail {

// Writes the text Boost's archive writes for the record into out. Returns false, leaving out
// unspecified, when an item is of a class this writer does not know (a class registered by the
// program itself), which the Boost-based writer then handles.
bool WriteValidationText(const ValidationPropertiesExtensionData& record, std::string& out);

// Reads a text into record as the archive-based reader reads it: the same texts accepted with
// the same values, the same exceptions for the others, the same record left after them. Returns
// false for a text that reader must read itself: one of another library version, or one naming
// an item class only the archive classes know; record then holds nothing that matters.
bool ReadValidationText(const char* text, std::size_t size,
                        ValidationPropertiesExtensionData& record);

// The record's text as Boost's archive classes write it: the reference the writer above is
// tested against.
void SaveValidationWithArchive(const ValidationPropertiesExtensionData& record, UTF8String& data);
// Loads with the archive-based reader alone: the reference of the reader above.
void LoadValidationWithArchive(ValidationPropertiesExtensionData& record, const UTF8String& data);

}  // namespace detail
}  // namespace STEPExtensionData
}  // namespace VKR
