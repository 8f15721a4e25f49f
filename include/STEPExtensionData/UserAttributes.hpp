#pragma once
// User-defined attributes: typed name/value pairs, and named groups of them attached to an
// object path.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "STEPExtensionData/ArchiveAccess.hpp"
#include "STEPExtensionData/Export.hpp"
#include "STEPExtensionData/Vector.hpp"
#include "vkr_api/IdSet.hpp"
#include "vkr_api/Strings.hpp"

namespace VKR {
namespace STEPExtensionData {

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
  void SetValue(const char* value) = delete;
  void SetValue(int value);
  void SetValue(double value);
  void SetValue(bool value);

  void SetValueName(const UTF16String& name);
  UTF16String ValueName() const;

  // Each fills value and returns true only for its own value type; otherwise value is left alone.
  bool IsBool(bool& value);
  bool IsInt(int& value);
  bool IsDouble(double& value);
  bool IsString(UTF16String& value);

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

private:
  STEPEXT_ARCHIVE_MEMBERS;

  std::unique_ptr<Vector<UserAttribute>> m_items;
  UTF8String m_subEntId;
  IdSet m_path;
  UTF16String m_name;
};

}  // namespace STEPExtensionData
}  // namespace VKR
