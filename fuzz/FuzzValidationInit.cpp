// libFuzzer entry: InitValidation of FuzzTargets.hpp on each input.

#include <cstddef>
#include <cstdint>

#include "FuzzTargets.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  stepext_fuzz::InitValidation(data, size);
  return 0;
}
