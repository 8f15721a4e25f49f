#pragma once
// Reading an input (an envelope or a bare data string) into a loaded record.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "STEPExtensionData/UDAExtensionData.hpp"
#include "STEPExtensionData/ValidationPropertiesExtensionData.hpp"

namespace extdata {

enum class Kind { kValidation, kUda };

const char* KindName(Kind kind);
std::optional<Kind> KindFromName(const std::string& name);
std::optional<Kind> KindFromTypeId(const std::string& typeId);
std::string TypeIdOf(Kind kind);

struct LoadedRecord {
  Kind kind = Kind::kValidation;
  // An empty list read from a bare data string with no kind given: both kinds read it alike.
  bool ambiguous = false;
  // The content's own length unit, known only when the input was an envelope.
  std::optional<std::int32_t> contentUnit;
  std::unique_ptr<VKR::STEPExtensionData::ValidationPropertiesExtensionData> validation;
  std::unique_ptr<VKR::STEPExtensionData::UDAExtensionData> uda;
};

// The whole text of a file, or of stdin for "-". Throws InputError.
std::string ReadInput(const std::string& path);

// Loads a record from an envelope or a bare data string. Without a kind, a bare string is
// tried as both kinds. The content's unit is not applied: items keep the units they were
// written with. Throws InputError naming the archive error.
LoadedRecord LoadRecord(const std::string& text, std::optional<Kind> kind);

}  // namespace extdata
