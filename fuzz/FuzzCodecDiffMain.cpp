// libFuzzer entry: CodecDiff of FuzzCodecDiff.hpp on each input.

#include <cstddef>
#include <cstdint>

#include "FuzzCodecDiff.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  stepext_fuzz::CodecDiff(data, size);
  return 0;
}
