#pragma once
// Save and Load of a record: a text archive over a string stream in the classic locale.

#include <locale>
#include <sstream>
#include <string>

#include "frame/Archive.hpp"
#include "vkr_api/Strings.hpp"

namespace VKR {
namespace STEPExtensionData {
namespace detail {

// Writes record as an object of class Record. data changes only when writing succeeded.
template <class Record>
void SaveRecord(const Record& record, UTF8String& data) {
  std::ostringstream stream(std::ios_base::out);
  stream.imbue(std::locale::classic());
  {
    ArchiveWriter archive(stream);
    archive << record;
    // Taken before the archive's destructor adds its closing line feed.
    data = stream.str().c_str();
  }
}

// Reads record as an object of class Record; text after the object is ignored.
template <class Record>
void LoadRecord(Record& record, const UTF8String& data) {
  std::istringstream stream(std::string(data.Value()), std::ios_base::in);
  stream.imbue(std::locale::classic());
  ArchiveReader archive(stream);
  archive >> record;
}

}  // namespace detail
}  // namespace STEPExtensionData
}  // namespace VKR
