#pragma once
// Declares the archive functions of a class without exposing the archive library to users.
// The definitions live in the library, instantiated for its own archive classes only, and stay
// hidden: nothing outside the library can call them.

#include "STEPExtensionData/Export.hpp"

namespace boost {
namespace serialization {
class access;
}  // namespace serialization
}  // namespace boost

namespace VKR {
namespace STEPExtensionData {
namespace detail {
// The library's own text writer and reader, which reach the records' members.
struct TextAccess;
}  // namespace detail
}  // namespace STEPExtensionData
}  // namespace VKR

#define STEPEXT_ARCHIVE_MEMBERS                                              \
  friend class boost::serialization::access;                                 \
  friend struct ::VKR::STEPExtensionData::detail::TextAccess;                \
  template <class Archive>                                                   \
  STEPEXT_NO_EXPORT void serialize(Archive& archive, unsigned int version);  \
  template <class Archive>                                                   \
  STEPEXT_NO_EXPORT void save(Archive& archive, unsigned int version) const; \
  template <class Archive>                                                   \
  STEPEXT_NO_EXPORT void load(Archive& archive, unsigned int version)
