#pragma once
// Small host enumerations and the assertion switch.

#include <cstdint>

#include "vkr_api/Export.hpp"

namespace VKR {

// Length units. The underlying type is fixed so that any 32-bit value read from a file is a
// valid value of the enumeration.
enum UnitTypeEnum : std::int32_t {
  kUnitUnspecified = 0,
  kUnitMillimeter = 1,
  kUnitCentimeter = 2,
  kUnitMeter = 3,
  kUnitInch = 4,
  kUnitFoot = 5,
};

enum IsValueSpecifiedEnum : std::int32_t {
  kValueNotSpecified = 0,
  kValueSpecified = 1,
};

// Process-wide switch that callers of the host query at their assertion points.
class VKR_API_EXPORT AssertOption {
public:
  static bool IsAssertEnabled();
  static void SetAssertEnabled(bool enabled);
  // How often IsAssertEnabled was asked; lets tests see that assertion points are reached.
  static std::uint64_t QueryCount();
};

}  // namespace VKR
