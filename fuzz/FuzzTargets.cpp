#include "FuzzTargets.hpp"

#include <boost/archive/archive_exception.hpp>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "STEPExtensionData/UDAExtensionData.hpp"
#include "STEPExtensionData/ValidationPropertiesExtensionData.hpp"
#include "support/Exercise.hpp"

namespace stepext_fuzz {
namespace {

using stepext_test::Exercise;

using boost::archive::archive_exception;
using namespace VKR;
using namespace VKR::STEPExtensionData;

[[noreturn]] void Fail(const char* what, const char* detail = "") {
  std::fprintf(stderr, "stepext fuzz check failed: %s %s\n", what, detail);
  std::abort();
}

// The data string of the input. The host's strings end at the first NUL, as a file's would.
std::string TextOf(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  return text.substr(0, text.find('\0'));
}

ExtensionDataContent ContentOf(const BaseExtensionData& record, const std::string& text) {
  return ExtensionDataContent(record.GetExtensionDataTypeId(), text.c_str(), kUnitMillimeter,
                              ExtensionDataContent::kObjectPathDefault);
}

// A placement that moves, mirrors, rotates and scales, so that every transform rule runs.
ExtensionDataContent PlacedContentOf(const BaseExtensionData& record, const std::string& text) {
  ExtensionDataContent content = ContentOf(record, text);
  const Transf placement = Transf::Translation(10, -20, 30) * Transf::RotationZ(30) *
                           Transf::MirrorX() * Transf::Scale(-2.5);
  content.SetTransform(Matrix3d(placement));
  return content;
}

// Loads content; true when it loaded. Anything but an archive_exception is a fault.
bool Load(BaseExtensionData& record, const ExtensionDataContent& content, bool apply) {
  try {
    record.Init(content, apply);
    return true;
  } catch (const archive_exception&) {
    return false;
  } catch (const std::exception& error) {
    Fail("Init threw something other than archive_exception:", error.what());
  } catch (...) {
    Fail("Init threw a non-standard exception");
  }
}

// The saved text. A record built from a valid text always saves, unless a transform has pushed
// a value out of the finite range (allowFailure): then only the output stream error is allowed.
bool Save(const BaseExtensionData& record, std::string& text, bool allowFailure) {
  try {
    text = record.AsExtensionDataContent(kUnitMillimeter).Data().Value();
    return true;
  } catch (const archive_exception& error) {
    if (!allowFailure || error.code != archive_exception::output_stream_error) {
      Fail("saving a loaded record failed:", error.what());
    }
    return false;
  } catch (const std::exception& error) {
    Fail("saving threw something other than archive_exception:", error.what());
  }
}

// A record that already holds something, so that Load must dispose of it.
void Prefill(ValidationPropertiesExtensionData& record) {
  auto* solid = new SolidGeomValidationProperties();
  solid->SetVolume(8.0);
  solid->SetCentroid(Position(1, 2, 3));
  record.AddValidationProperties(solid);
  record.AddValidationProperties(nullptr);
}

void Prefill(UDAExtensionData& record) {
  auto* group = new UDAPropertyGroup();
  group->SetName(L"previous");
  UserAttribute attribute;
  attribute.SetValueName(L"text");
  attribute.SetValue(L"value");
  group->AddItem(attribute);
  record.AddItem(group);
  record.AddItem(nullptr);
}

template <class Record>
void InitRecord(const std::uint8_t* data, std::size_t size) {
  const std::string text = TextOf(data, size);
  std::string saved;
  {
    Record record;
    Prefill(record);
    Load(record, ContentOf(record, text), false);
    Exercise(record);
    Save(record, saved, false);
  }
  {
    Record record;
    Prefill(record);
    Load(record, PlacedContentOf(record, text), true);
    Exercise(record);
    Save(record, saved, true);
  }
}

template <class Record>
void RoundTripRecord(const std::string& text) {
  Record first;
  if (!Load(first, ContentOf(first, text), false)) return;
  std::string saved;
  Save(first, saved, false);
  Record second;
  if (!Load(second, ContentOf(second, saved), false)) {
    Fail("a saved text does not load:", saved.c_str());
  }
  std::string resaved;
  Save(second, resaved, false);
  if (resaved != saved) {
    std::fprintf(stderr, "saved:\n%s\nresaved:\n%s\n", saved.c_str(), resaved.c_str());
    Fail("a record saved, loaded and saved again changed");
  }
}

}  // namespace

void InitValidation(const std::uint8_t* data, std::size_t size) {
  InitRecord<ValidationPropertiesExtensionData>(data, size);
}

void InitUda(const std::uint8_t* data, std::size_t size) {
  InitRecord<UDAExtensionData>(data, size);
}

void RoundTrip(const std::uint8_t* data, std::size_t size) {
  const std::string text = TextOf(data, size);
  RoundTripRecord<ValidationPropertiesExtensionData>(text);
  RoundTripRecord<UDAExtensionData>(text);
}

}  // namespace stepext_fuzz
