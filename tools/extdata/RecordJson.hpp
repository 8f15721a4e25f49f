#pragma once
// A whole record as JSON, and a record built from JSON back into a data string.

#include <cstdint>
#include <string>

#include "Input.hpp"
#include "Json.hpp"

namespace extdata {

Json RecordToJson(const LoadedRecord& record);

struct PackedRecord {
  Kind kind;
  std::string typeId;
  std::int32_t lengthUnit;
  std::string data;
};

// Builds the record through the library's classes and writes it. Throws InputError naming
// the member that does not describe a record.
PackedRecord PackRecord(const Json& json);

// The envelope {"typeId", "lengthUnit", "data"}.
Json EnvelopeToJson(const PackedRecord& packed);

}  // namespace extdata
