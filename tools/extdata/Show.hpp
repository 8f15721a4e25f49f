#pragma once
// The readable tree of a record.

#include <ostream>

#include "Input.hpp"

namespace extdata {

void ShowRecord(const LoadedRecord& record, std::ostream& out);

}  // namespace extdata
