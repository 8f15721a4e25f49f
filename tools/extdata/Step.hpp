#pragma once
// STEP files in the subcommands: show, json and check of what the STEP reading component reads,
// and extract, which writes one envelope per record.

#include <ostream>
#include <string>

#include "Json.hpp"
#include "STEPExtensionData/STEP/StepReader.hpp"

namespace extdata {

// A STEP file starts with ISO-10303-21; (after blanks), whatever its name.
bool IsStepText(const std::string& text);

// Throws InputError with the reader's one-line message.
VKR::STEPExtensionData::STEP::ReadResult ReadStepText(const std::string& text);

void ShowStep(const std::string& name, VKR::STEPExtensionData::STEP::ReadResult& result,
              std::ostream& out);
Json StepToJson(const std::string& path, VKR::STEPExtensionData::STEP::ReadResult& result);
// "ok, step file, ..." and the diagnostics, one indented line each.
void CheckStep(const VKR::STEPExtensionData::STEP::ReadResult& result, std::ostream& out);

// Writes <entity>.validation.content.json and <entity>.uda.content.json into folder (made when
// missing) and lists them on out. Every file is written under a temporary name first and
// renamed only when all are written, so a failure leaves nothing behind. Throws InputError.
void ExtractStep(VKR::STEPExtensionData::STEP::ReadResult& result, const std::string& folder,
                 std::ostream& out);

}  // namespace extdata
