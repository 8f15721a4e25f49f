#pragma once
// The data string of a UDA record, written without Boost's archive classes.

#include <cstddef>
#include <string>

#include "STEPExtensionData/UDAExtensionData.hpp"

namespace VKR {
namespace STEPExtensionData {
namespace detail {

// Writes the text Boost's archive writes for the record into out.
void WriteUdaText(const UDAExtensionData& record, std::string& out);

// Reads a text into record, a new empty record, when the text is exactly what the writer above
// writes for the record read; returns false otherwise, record then holding whatever was read, to
// be discarded. The caller reads any text refused here with the archive-based reader.
bool ReadUdaText(const char* text, std::size_t size, UDAExtensionData& record);

// The record's text as Boost's archive classes write it: the reference the writer above is
// tested against.
void SaveUdaWithArchive(const UDAExtensionData& record, UTF8String& data);
// Loads with the archive-based reader alone: the reference of the reader above.
void LoadUdaWithArchive(UDAExtensionData& record, const UTF8String& data);

}  // namespace detail
}  // namespace STEPExtensionData
}  // namespace VKR
