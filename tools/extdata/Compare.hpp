#pragma once
// Comparing two validation records item by item against deviation limits.

#include <optional>
#include <ostream>
#include <string>

#include "STEPExtensionData/ValidationPropertiesExtensionData.hpp"

namespace extdata {

struct CompareLimits {
  // Largest relative deviation of lengths, areas and volumes, as a fraction.
  double relative = 0.005;
  // Largest distance of centroids and box corners; when unset, a fraction of the box
  // diagonal where a box is known, and a fixed distance otherwise.
  std::optional<double> distance;
  double diagonalFraction = 0.001;
  double fixedDistance = 0.02;
};

struct CompareInput {
  std::string name;
  const VKR::STEPExtensionData::ValidationPropertiesExtensionData* record;
};

// Prints the table (or, with asJson, the JSON report) and returns whether every compared
// value is within the limits.
bool CompareRecords(const CompareInput& a, const CompareInput& b, const CompareLimits& limits,
                    bool asJson, std::ostream& out);

}  // namespace extdata
