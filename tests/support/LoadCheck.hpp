#pragma once
// Loads a text that may be hostile and checks that the record stays usable, whatever the text.

#include <gtest/gtest.h>

#include <boost/archive/archive_exception.hpp>
#include <cstddef>
#include <exception>
#include <string>
#include <vector>

#include "STEPExtensionData/UDAExtensionData.hpp"
#include "STEPExtensionData/ValidationPropertiesExtensionData.hpp"
#include "support/Exercise.hpp"
#include "support/TestSupport.hpp"

namespace stepext_test {

// kBroken: anything but a clean load or an archive_exception, an object held twice, or a loaded
// record whose saved text does not load back to the same text.
enum class Outcome { kLoads, kRefused, kBroken };

inline std::vector<const void*> HeldObjects(
    const VKR::STEPExtensionData::ValidationPropertiesExtensionData& record) {
  std::vector<const void*> held;
  for (std::size_t i = 0; i < record.Size(); ++i) held.push_back(record.ValidationPropertiesAt(i));
  return held;
}

inline std::vector<const void*> HeldObjects(
    const VKR::STEPExtensionData::UDAExtensionData& record) {
  std::vector<const void*> held;
  for (std::size_t i = 0; i < record.ItemCount(); ++i) held.push_back(record.ItemAt(i));
  return held;
}

// Loads text into record, which may hold items already, then checks the record stays usable: no
// object is held by two entries, every value can be read, the record can be transformed, saved
// and destroyed, and what loaded saves to a text that loads again to the same text. The archive
// error of a refused text is returned through error when asked for.
template <class Record>
Outcome LoadAndExercise(Record& record, const std::string& text, std::string* error = nullptr) {
  Outcome outcome = Outcome::kLoads;
  try {
    LoadText(record, text);
  } catch (const boost::archive::archive_exception& e) {
    outcome = Outcome::kRefused;
    if (error) *error = e.what();
  } catch (const std::exception& e) {
    ADD_FAILURE() << "not an archive error: " << e.what() << "\nfor text: " << text;
    return Outcome::kBroken;
  }
  const std::vector<const void*> held = HeldObjects(record);
  for (std::size_t i = 0; i < held.size(); ++i) {
    for (std::size_t k = i + 1; k < held.size(); ++k) {
      if (held[i] != nullptr && held[i] == held[k]) {
        ADD_FAILURE() << "entries " << i << " and " << k << " hold one object\nfor text: " << text;
        return Outcome::kBroken;
      }
    }
  }
  Exercise(record);
  record.TransformBy(VKR::Transf::Translation(1, 2, 3));
  record.SetLengthUnit(VKR::kUnitMeter);
  const std::string saved = SaveText(record);
  if (outcome == Outcome::kLoads) {
    Record again;
    const std::string reloadError = ErrorOf([&] { LoadText(again, saved); });
    if (!reloadError.empty() || SaveText(again) != saved) {
      ADD_FAILURE() << "loaded, but does not reload unchanged (" << reloadError
                    << ")\nfor text: " << text;
      return Outcome::kBroken;
    }
  }
  return outcome;
}

// The same, into a new record of class Record.
template <class Record>
Outcome LoadAndExercise(const std::string& text, std::string* error = nullptr) {
  Record record;
  return LoadAndExercise(record, text, error);
}

}  // namespace stepext_test
