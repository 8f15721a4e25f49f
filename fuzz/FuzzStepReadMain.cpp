// libFuzzer entry: ReadStep of FuzzStepRead.hpp on each input.

#include <cstddef>
#include <cstdint>

#include "FuzzStepRead.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  stepext_fuzz::ReadStep(data, size);
  return 0;
}
