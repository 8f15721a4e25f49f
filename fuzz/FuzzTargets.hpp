#pragma once
// Checks run on one input by the fuzzers and by the corpus replay driver. Each returns normally
// when the library behaved and aborts with a message on stderr when it did not.

#include <cstddef>
#include <cstdint>

namespace stepext_fuzz {

// Init of a validation properties record (plain, and with a transform and unit applied): the
// text loads or is refused with an archive_exception, and the record stays usable and saves.
void InitValidation(const std::uint8_t* data, std::size_t size);

// The same for a UDA record.
void InitUda(const std::uint8_t* data, std::size_t size);

// For each record kind: a text that loads saves to a text that loads again and saves to the
// same text.
void RoundTrip(const std::uint8_t* data, std::size_t size);

}  // namespace stepext_fuzz
