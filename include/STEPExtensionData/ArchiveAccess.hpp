#pragma once
// Declares the archive functions of a class without exposing the archive library to users.
// The definitions live in the library, instantiated for its own archive classes only.

namespace boost {
namespace serialization {
class access;
}  // namespace serialization
}  // namespace boost

#define STEPEXT_ARCHIVE_MEMBERS                            \
  friend class boost::serialization::access;               \
  template <class Archive>                                 \
  void serialize(Archive& archive, unsigned int version);  \
  template <class Archive>                                 \
  void save(Archive& archive, unsigned int version) const; \
  template <class Archive>                                 \
  void load(Archive& archive, unsigned int version)
