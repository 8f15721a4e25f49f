#pragma once
// Maps the property definitions of a parsed model onto targets and their records.

#include <Standard_Handle.hxx>
#include <StepData_StepModel.hxx>

#include "STEPExtensionData/STEP/StepReader.hpp"

namespace VKR {
namespace STEPExtensionData {
namespace STEP {
namespace detail {

// Fills result.targets and result.diagnostics.
void MapProperties(const Handle(StepData_StepModel)& model, ReadResult& result);

}  // namespace detail
}  // namespace STEP
}  // namespace STEPExtensionData
}  // namespace VKR
