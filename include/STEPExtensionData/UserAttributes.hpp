#pragma once
// User-defined attributes: typed name/value pairs, and named groups of them attached to an
// object path.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "STEPExtensionData/ArchiveAccess.hpp"
#include "STEPExtensionData/Export.hpp"
#include "STEPExtensionData/Vector.hpp"
#include "vkr_api/IdSet.hpp"
#include "vkr_api/Strings.hpp"

namespace VKR {
namespace STEPExtensionData {

namespace detail {

// Character types are not numbers to an attribute.
template <class T>
constexpr bool IsCharacter() {
  using Plain = std::remove_cv_t<T>;
  return std::is_same_v<Plain, char> || std::is_same_v<Plain, signed char> ||
         std::is_same_v<Plain, unsigned char> || std::is_same_v<Plain, wchar_t> ||
         std::is_same_v<Plain, char16_t> || std::is_same_v<Plain, char32_t>;
}

// value as an int, or std::out_of_range when it does not fit.
template <class Integer>
int CheckedInt(Integer value) {
  using Limits = std::numeric_limits<int>;
  bool fits = false;
  if constexpr (std::is_signed_v<Integer>) {
    const long long wide = value;
    fits = wide >= Limits::min() && wide <= Limits::max();
  } else {
    const unsigned long long wide = value;
    fits = wide <= static_cast<unsigned long long>(Limits::max());
  }
  if (!fits) throw std::out_of_range("the value does not fit an int attribute");
  return static_cast<int>(value);
}

}  // namespace detail

// A name and one value: a string, an int, a double, a bool, or none. Queries answer only for
// the exact type that was set; nothing is converted.
class STEPEXT_EXPORT UserAttribute {
public:
  // The numbers are part of the stored format.
  enum ValueTypeEnum : std::int32_t {
    kValueTypeNone = 0,
    kValueTypeString = 1,
    kValueTypeInt = 2,
    kValueTypeDouble = 3,
    kValueTypeBool = 4,
  };

  UserAttribute();
  UserAttribute(const UserAttribute& other);
  UserAttribute& operator=(const UserAttribute& other);
  ~UserAttribute();

  void SetValue(const UTF16String& value);
  // Wide literals would otherwise pick the bool overload through the pointer conversion.
  void SetValue(const wchar_t* value);
  // A narrow literal has no encoding the library could know; pass a std::string (UTF-8).
  void SetValue(const char* value) = delete;
  // Text up to its first NUL: UTF-8 (ill-formed sequences become U+FFFD), or wide.
  void SetValue(const std::string& utf8);
  void SetValue(const std::wstring& value);
  void SetValue(int value);
  void SetValue(double value);
  void SetValue(bool value);
  // Every other integer type is stored as an int; a value outside int's range throws
  // std::out_of_range and leaves the attribute unchanged. Character types are not numbers here
  // and keep their promotion to int.
  template <class Integer,
            std::enable_if_t<std::is_integral_v<Integer> && !std::is_same_v<Integer, int> &&
                                 !std::is_same_v<Integer, bool> && !detail::IsCharacter<Integer>(),
                             int> = 0>
  void SetValue(Integer value) {
    SetValue(detail::CheckedInt(value));
  }

  // The stored type; a number read from a file outside the enumerators is kept as it is.
  ValueTypeEnum ValueType() const;

  void SetValueName(const UTF16String& name);
  UTF16String ValueName() const;

  // Each fills value and returns true only for its own value type; otherwise value is left alone.
  bool IsBool(bool& value);
  bool IsInt(int& value);
  bool IsDouble(double& value);
  bool IsString(UTF16String& value);
  bool IsBool(bool& value) const;
  bool IsInt(int& value) const;
  bool IsDouble(double& value) const;
  bool IsString(UTF16String& value) const;

private:
  STEPEXT_ARCHIVE_MEMBERS;
  void Clear();
  void CopyValueFrom(const UserAttribute& other);

  union Value {
    UTF16String* text;  // owned, with kValueTypeString
    int integer;
    double real;
    bool boolean;
  };
  Value m_value;
  // Any value read from a file is kept; types outside the enumerators hold no value.
  ValueTypeEnum m_valueType;
  UTF16String m_valueName;
};

// A named, ordered list of attributes with the path and sub-entity id of the object they
// belong to. Only the name and the attributes are stored in data strings.
class STEPEXT_EXPORT UDAPropertyGroup {
public:
  UDAPropertyGroup();
  UDAPropertyGroup(const UDAPropertyGroup& other);
  UDAPropertyGroup& operator=(const UDAPropertyGroup& other);
  ~UDAPropertyGroup();

  void SetName(const UTF16String& name);
  UTF16String Name() const;
  void SetPathAndSubEntId(const IdSet& path, const UTF8String& subEntId);
  IdSet Path() const;
  UTF8String SubEntId() const;

  // Appends a copy.
  void AddItem(const UserAttribute& attribute);
  // A copy of the attribute; throws std::out_of_range past the end.
  UserAttribute ItemAt(std::size_t index) const;
  std::size_t ItemCount() const;
  // Every attribute in order, without copying.
  using const_iterator = std::vector<UserAttribute>::const_iterator;
  const_iterator begin() const;
  const_iterator end() const;

private:
  STEPEXT_ARCHIVE_MEMBERS;

  std::unique_ptr<Vector<UserAttribute>> m_items;
  UTF8String m_subEntId;
  IdSet m_path;
  UTF16String m_name;
};

}  // namespace STEPExtensionData
}  // namespace VKR
