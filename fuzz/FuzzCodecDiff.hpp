#pragma once
// The check of the differential fuzzer: the records' Load against the archive-based reader it
// stands in for. It reaches the library's private headers, so its users link the library's
// objects rather than the shared library.

#include <cstddef>
#include <cstdint>

namespace stepext_fuzz {

// For each record kind: the input, loaded into a new record through Load and through the
// archive-based reader, loads or is refused alike (same exception type, code and message), and
// leaves the two records alike, as the archive-based writer saves them. Aborts with both sides
// on stderr when they differ.
void CodecDiff(const std::uint8_t* data, std::size_t size);

}  // namespace stepext_fuzz
