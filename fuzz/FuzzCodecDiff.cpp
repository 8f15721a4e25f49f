#include "FuzzCodecDiff.hpp"

#include <boost/archive/archive_exception.hpp>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <typeinfo>

#include "STEPExtensionData/UDAExtensionData.hpp"
#include "STEPExtensionData/ValidationPropertiesExtensionData.hpp"
#include "uda/UdaText.hpp"
#include "validation/ValidationText.hpp"

namespace stepext_fuzz {
namespace {

using boost::archive::archive_exception;
using namespace VKR;
using namespace VKR::STEPExtensionData;

// The records with their Load in reach.
class ValidationRecord : public ValidationPropertiesExtensionData {
public:
  using ValidationPropertiesExtensionData::Load;
};
class UdaRecord : public UDAExtensionData {
public:
  using UDAExtensionData::Load;
};

// How a call ended, as one line: "done", or the exception's type, archive code and message.
template <class Call>
std::string Ending(Call&& call) {
  try {
    call();
    return "done";
  } catch (const archive_exception& error) {
    return "archive_exception code " + std::to_string(error.code) + ": " + error.what();
  } catch (const std::exception& error) {
    return std::string(typeid(error).name()) + ": " + error.what();
  } catch (...) {
    return "non-standard exception";
  }
}

// What one way of loading did: how the load ended, then how the record saved afterwards.
struct Side {
  std::string load;
  std::string save;
  std::string text;
};

template <class Record, class Loader, class Saver>
Side LoadThrough(const UTF8String& data, Loader load, Saver save) {
  Side side;
  Record record;
  side.load = Ending([&] { load(record, data); });
  UTF8String saved;
  side.save = Ending([&] { save(record, saved); });
  side.text = saved.Value();
  return side;
}

void Compare(const char* kind, const char* input, const Side& load, const Side& reference) {
  if (load.load == reference.load && load.save == reference.save && load.text == reference.text) {
    return;
  }
  std::fprintf(stderr,
               "stepext fuzz check failed: %s record: Load and the archive-based reader differ\n"
               "input:\n%s\n"
               "Load: %s\n  saved (%s):\n%s\n"
               "archive-based reader: %s\n  saved (%s):\n%s\n",
               kind, input, load.load.c_str(), load.save.c_str(), load.text.c_str(),
               reference.load.c_str(), reference.save.c_str(), reference.text.c_str());
  std::abort();
}

}  // namespace

void CodecDiff(const std::uint8_t* data, std::size_t size) {
  // The data string ends at the first NUL, as the host's strings do.
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const UTF8String text(bytes.c_str());

  Compare("validation", bytes.c_str(),
          LoadThrough<ValidationRecord>(
              text, [](ValidationRecord& record, const UTF8String& in) { record.Load(in); },
              detail::SaveValidationWithArchive),
          LoadThrough<ValidationRecord>(text, detail::LoadValidationWithArchive,
                                        detail::SaveValidationWithArchive));
  Compare("UDA", bytes.c_str(),
          LoadThrough<UdaRecord>(
              text, [](UdaRecord& record, const UTF8String& in) { record.Load(in); },
              detail::SaveUdaWithArchive),
          LoadThrough<UdaRecord>(text, detail::LoadUdaWithArchive, detail::SaveUdaWithArchive));
}

}  // namespace stepext_fuzz
