/*
 * Checks one named attribute that holds a string, an int, a double, a bool or nothing: setting,
 * querying, copying, assigning, and its text form in a saved record. A shared table of value kinds
 * drives the tests that combine kinds with each other, and ExpectOnlyQueryOf verifies after such
 * steps that just the matching query answers. For the text form, SaveOne and LoadOne wrap the
 * attribute in a record with one group, and the expected text is kOneAttributePrefix followed by
 * the attribute's own tokens. Describe gives the readable string used for comparing before and
 * after.
 */
#include <gtest/gtest.h>

#include <boost/archive/archive_exception.hpp>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "STEPExtensionData/UserAttributes.hpp"
#include "support/TestSupport.hpp"
#include "uda/UdaTestHelpers.hpp"

using namespace VKR;
using namespace VKR::STEPExtensionData;
using uda_test::Attribute;
using uda_test::Describe;
using uda_test::kOneAttributePrefix;

namespace {

// One way of giving an attribute a value, and the query that must answer for it.
struct ValueKind {
  const char* name;
  // Changes the attribute in place and leaves its name alone, so the same entry can fill a new
  // attribute or overwrite a used one.
  std::function<void(UserAttribute&)> set;
  UserAttribute::ValueTypeEnum type;
};

// Built once on the first call and then shared. Tests that loop over it twice cover the 25 ordered
// pairs, including a kind over itself; a new value type added here joins those tests by itself.
const std::vector<ValueKind>& Kinds() {
  static const std::vector<ValueKind> kinds = {
      {"none", [](UserAttribute&) {}, UserAttribute::kValueTypeNone},
      {"string", [](UserAttribute& a) { a.SetValue(UTF16String(L"Stahl \u00e4")); },
       UserAttribute::kValueTypeString},
      {"int", [](UserAttribute& a) { a.SetValue(-7); }, UserAttribute::kValueTypeInt},
      {"double", [](UserAttribute& a) { a.SetValue(2.5); }, UserAttribute::kValueTypeDouble},
      {"bool", [](UserAttribute& a) { a.SetValue(true); }, UserAttribute::kValueTypeBool},
  };
  return kinds;
}

// For the "none" kind the setter does nothing, which leaves an attribute with a name but no value.
UserAttribute Make(const ValueKind& kind, const wchar_t* name) {
  UserAttribute attribute = Attribute(name);
  kind.set(attribute);
  return attribute;
}

// Asks all four queries with preset variables: only the query of `type` may answer, and every
// other one must leave its variable exactly as it was.
void ExpectOnlyQueryOf(UserAttribute& attribute, UserAttribute::ValueTypeEnum type) {
  // A bool has just two values, so with a single preset a query that wrongly wrote that same value
  // would go unnoticed. Running with true and then with false exposes either write.
  for (const bool presetBool : {true, false}) {
    UTF16String text(L"preset");
    int integer = 7;
    double real = 1.25;
    bool boolean = presetBool;
    EXPECT_EQ(attribute.IsString(text), type == UserAttribute::kValueTypeString);
    EXPECT_EQ(attribute.IsInt(integer), type == UserAttribute::kValueTypeInt);
    EXPECT_EQ(attribute.IsDouble(real), type == UserAttribute::kValueTypeDouble);
    EXPECT_EQ(attribute.IsBool(boolean), type == UserAttribute::kValueTypeBool);
    // The variable of the matching query is left out here and below, since it now holds the stored
    // value instead of the preset.
    if (type != UserAttribute::kValueTypeString) {
      EXPECT_EQ(uda_test::Utf8(text), "preset");
    }
    if (type != UserAttribute::kValueTypeInt) {
      EXPECT_EQ(integer, 7);
    }
    if (type != UserAttribute::kValueTypeDouble) {
      EXPECT_EQ(uda_test::Bits(real), uda_test::Bits(1.25));
    }
    if (type != UserAttribute::kValueTypeBool) {
      EXPECT_EQ(boolean, presetBool);
    }
  }
}

// Tells at compile time whether SetValue accepts a T. This general form answers false and is used
// whenever the specialization below drops out.
template <class T, class = void>
struct CanSetValue : std::false_type {};
// Chosen when the SetValue call inside decltype is well formed. If no overload fits, the overload
// is deleted or the call is ambiguous, substitution fails quietly and the general form remains.
template <class T>
struct CanSetValue<
    T, std::void_t<decltype(std::declval<UserAttribute&>().SetValue(std::declval<T>()))>>
    : std::true_type {};

// Saves a record holding one group G with the attribute, or loads one from text.
std::string SaveOne(const UserAttribute& attribute) {
  UDAExtensionData record;
  record.AddItem(uda_test::NewGroup(L"G", {attribute}));
  return stepext_test::SaveText(record);
}

// Returns a copy because the record, which owns the group and its attributes, is destroyed on
// return.
UserAttribute LoadOne(const std::string& text) {
  UDAExtensionData record;
  stepext_test::LoadText(record, text);
  // The order matters: the count is checked before ItemAt(0) is called, and the pointer before it
  // is followed. Short-circuiting stops at the first mismatch.
  if (record.ItemCount() != 1 || record.ItemAt(0) == nullptr ||
      record.ItemAt(0)->ItemCount() != 1) {
    // ASSERT macros need a function returning void, so the failure is recorded by hand and the
    // caller goes on with an empty attribute.
    ADD_FAILURE() << "not a record of one group with one attribute";
    return UserAttribute();
  }
  return record.ItemAt(0)->ItemAt(0);
}

}  // namespace

TEST(UserAttribute, NewAttributeHasNoValueAndNoName) {
  UserAttribute attribute;
  EXPECT_EQ(uda_test::Utf8(attribute.ValueName()), "");
  ExpectOnlyQueryOf(attribute, UserAttribute::kValueTypeNone);
}

TEST(UserAttribute, OnlyTheQueryOfTheStoredTypeAnswers) {
  // Zero-like values must not make a neighbouring query answer.
  std::vector<ValueKind> kinds = Kinds();
  // Added to a local copy of the table, so the other tests keep their five kinds. An empty string
  // must still count as a string, and 0 or 1 must not pass for a bool.
  kinds.push_back({"empty string", [](UserAttribute& a) { a.SetValue(UTF16String()); },
                   UserAttribute::kValueTypeString});
  kinds.push_back({"int 0", [](UserAttribute& a) { a.SetValue(0); }, UserAttribute::kValueTypeInt});
  kinds.push_back({"int 1", [](UserAttribute& a) { a.SetValue(1); }, UserAttribute::kValueTypeInt});
  kinds.push_back(
      {"double 0", [](UserAttribute& a) { a.SetValue(0.0); }, UserAttribute::kValueTypeDouble});
  kinds.push_back(
      {"bool false", [](UserAttribute& a) { a.SetValue(false); }, UserAttribute::kValueTypeBool});
  for (const ValueKind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    UserAttribute attribute = Make(kind, L"A");
    const std::string before = Describe(attribute);
    ExpectOnlyQueryOf(attribute, kind.type);
    // The queries change nothing, however often they are asked.
    ExpectOnlyQueryOf(attribute, kind.type);
    EXPECT_EQ(Describe(attribute), before);
  }
}

TEST(UserAttribute, QueriesGiveTheStoredValues) {
  UserAttribute attribute;
  UTF16String text;
  int integer = 0;
  double real = 0;
  // Starts as true so that the stored false is seen to arrive; starting from false would hide a
  // query that answers without writing.
  bool boolean = true;
  attribute.SetValue(UTF16String(L"x y\n\u20ac"));
  ASSERT_TRUE(attribute.IsString(text));
  EXPECT_EQ(uda_test::Utf8(text), "x y\n\u20ac");
  attribute.SetValue(INT_MIN);
  ASSERT_TRUE(attribute.IsInt(integer));
  EXPECT_EQ(integer, INT_MIN);
  attribute.SetValue(-0.0);
  ASSERT_TRUE(attribute.IsDouble(real));
  // -0.0 == 0.0 is true for doubles, so a plain comparison would not notice a lost sign. The bit
  // patterns differ.
  EXPECT_EQ(uda_test::Bits(real), uda_test::Bits(-0.0));
  attribute.SetValue(false);
  ASSERT_TRUE(attribute.IsBool(boolean));
  EXPECT_FALSE(boolean);
}

TEST(UserAttribute, IsStringHandsOutAnIndependentCopy) {
  UserAttribute attribute = Attribute(L"A", UTF16String(L"kept"));
  UTF16String text;
  ASSERT_TRUE(attribute.IsString(text));
  text = UTF16String(L"changed");
  EXPECT_EQ(Describe(attribute), "A=string:kept");
}

TEST(UserAttribute, WideLiteralIsAStringAndNarrowTextIsRefused) {
  static_assert(CanSetValue<const wchar_t*>::value, "wide text must be accepted");
  // A pointer converts to bool by a standard conversion, which overload resolution prefers to a
  // conversion through a string class. Without the refusal, narrow text would silently become
  // true.
  static_assert(!CanSetValue<const char*>::value, "narrow text would pick the bool overload");
  UserAttribute attribute;
  attribute.SetValue(L"x");
  EXPECT_EQ(Describe(attribute), "=string:x");
  ExpectOnlyQueryOf(attribute, UserAttribute::kValueTypeString);
  // An empty wide literal is a string of length zero, which must stay distinct from having no
  // value.
  attribute.SetValue(L"");
  EXPECT_EQ(Describe(attribute), "=string:");
}

TEST(UserAttribute, SetValueReplacesAnyValueAndNameAndValueStayApart) {
  for (const ValueKind& from : Kinds()) {
    for (const ValueKind& to : Kinds()) {
      if (to.type == UserAttribute::kValueTypeNone) continue;  // no setter for "no value"
      SCOPED_TRACE(std::string(from.name) + " -> " + to.name);
      UserAttribute attribute = Make(from, L"name");
      to.set(attribute);
      // Comparing with a newly made attribute shows that nothing of the earlier value is left,
      // whichever kind it was.
      EXPECT_EQ(Describe(attribute), Describe(Make(to, L"name")));
      ExpectOnlyQueryOf(attribute, to.type);
      attribute.SetValueName(L"renamed");
      EXPECT_EQ(Describe(attribute), Describe(Make(to, L"renamed")));
    }
  }
}

TEST(UserAttribute, CopyIsDeep) {
  for (const ValueKind& kind : Kinds()) {
    SCOPED_TRACE(kind.name);
    UserAttribute source = Make(kind, L"source");
    const std::string expected = Describe(source);
    {
      UserAttribute copy(source);
      EXPECT_EQ(Describe(copy), expected);
      copy.SetValue(L"changed");
      copy.SetValueName(L"changed");
    }  // destroying the copy must leave the source's string alone
    EXPECT_EQ(Describe(source), expected);
    // Now the other direction: changing the source must not reach the copy.
    UserAttribute copy(source);
    source.SetValue(L"changed");
    EXPECT_EQ(Describe(copy), expected);
  }
}

TEST(UserAttribute, AssignmentOverEveryValueType) {
  for (const ValueKind& from : Kinds()) {
    for (const ValueKind& over : Kinds()) {
      SCOPED_TRACE(std::string(from.name) + " assigned over " + over.name);
      UserAttribute target = Make(over, L"target");
      // Declared outside the inner block because the source is destroyed at its end, and the
      // target is compared after that.
      std::string expected;
      {
        UserAttribute source = Make(from, L"source");
        expected = Describe(source);
        UserAttribute& result = (target = source);
        EXPECT_EQ(&result, &target);
        EXPECT_EQ(Describe(source), expected);
        // The target must not share the source's string.
        source.SetValue(L"changed");
      }
      EXPECT_EQ(Describe(target), expected);
      ExpectOnlyQueryOf(target, from.type);
      // A default-constructed attribute clears value and name.
      target = UserAttribute();
      EXPECT_EQ(Describe(target), "=none");
    }
  }
}

TEST(UserAttribute, SelfAssignmentKeepsNameAndValue) {
  for (const ValueKind& kind : Kinds()) {
    SCOPED_TRACE(kind.name);
    UserAttribute attribute = Make(kind, L"self");
    const std::string expected = Describe(attribute);
    // For the string kind, an operator= that freed its own text before copying would read freed
    // memory here.
    UserAttribute& alias = attribute;
    EXPECT_EQ(&(attribute = alias), &attribute);
    EXPECT_EQ(Describe(attribute), expected);
  }
}

TEST(UserAttribute, EachValueTypeIsWrittenAndReadAsItsTokens) {
  struct Case {
    const char* name;
    UserAttribute attribute;
    // What follows kOneAttributePrefix: the name's length, the name, the number of the value type,
    // then the value.
    std::string tokens;
  };
  const std::vector<Case> cases = {
      {"string", Attribute(L"A", L"xyz"), "1 A 1 3 xyz"},
      {"non-ASCII string counts bytes", Attribute(L"\u00c4", L"\u20ac x"), "2 \u00c4 1 5 \u20ac x"},
      {"string with separators", Attribute(L"A", L"3 1\n0"), "1 A 1 5 3 1\n0"},
      {"empty string", Attribute(L"A", L""), "1 A 1 0 "},
      {"int", Attribute(L"A", -7), "1 A 2 -7"},
      {"int minimum", Attribute(L"A", INT_MIN), "1 A 2 -2147483648"},
      {"double", Attribute(L"A", 2.5), "1 A 3 2.50000000000000000e+00"},
      {"double needing 17 digits", Attribute(L"A", 0.1), "1 A 3 1.00000000000000006e-01"},
      {"negative zero", Attribute(L"A", -0.0), "1 A 3 -0.00000000000000000e+00"},
      {"bool true", Attribute(L"A", true), "1 A 4 1"},
      {"bool false", Attribute(L"A", false), "1 A 4 0"},
      {"no value", Attribute(L"A"), "1 A 0"},
      {"empty name", Attribute(L"", 1), "0  2 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = kOneAttributePrefix + c.tokens;
    EXPECT_EQ(SaveOne(c.attribute), text);
    // Describe takes a non-const attribute or a temporary, and the case is const, so a copy is
    // needed.
    UserAttribute expected = c.attribute;
    EXPECT_EQ(Describe(LoadOne(text)), Describe(expected));
  }
}

TEST(UserAttribute, UnknownValueTypeIsKeptWithoutAValue) {
  // The known types are 0 to 4. These are the first number above them, another one above, a
  // negative one and the largest int.
  for (const char* type : {"9", "5", "-1", "2147483647"}) {
    SCOPED_TRACE(type);
    // Whatever follows the value type belongs to the next object: nothing is read for it.
    const std::string text = kOneAttributePrefix + "1 A " + type;
    UserAttribute attribute = LoadOne(text);
    EXPECT_EQ(uda_test::Utf8(attribute.ValueName()), "A");
    ExpectOnlyQueryOf(attribute, UserAttribute::kValueTypeNone);
    // Saving gives back the number that was read, so data with an unknown type is not altered by
    // loading and saving it.
    EXPECT_EQ(SaveOne(attribute), text);
    // Copies and assignments keep the value type too.
    UserAttribute copy(attribute);
    EXPECT_EQ(SaveOne(copy), text);
    // The target holds a string first, so the assignment has to drop that text and take over the
    // bare type number.
    UserAttribute assigned = Attribute(L"B", L"held");
    assigned = attribute;
    EXPECT_EQ(SaveOne(assigned), text);
    // A setter replaces it like any other value.
    assigned.SetValue(5);
    EXPECT_EQ(SaveOne(assigned), kOneAttributePrefix + "1 A 2 5");
  }
}

TEST(UserAttribute, ValuesThatDoNotFitTheirTypeAreRefused) {
  // The first entry has a value type one above INT_MAX; the next three are ints out of range by
  // one or not numeric. Bools other than 0 and 1 follow, then doubles that overflow or are not
  // finite. Of the last three, one string claims 4 bytes where 3 follow, one has a negative
  // length, and one double is absent.
  const std::vector<std::string> tokens = {
      "1 A 2147483648", "1 A 2 2147483648", "1 A 2 -2147483649", "1 A 2 x",
      "1 A 4 2",        "1 A 4 -1",         "1 A 3 1e999",       "1 A 3 nan",
      "1 A 3 inf",      "1 A 1 4 abc",      "1 A 1 -1 abc",      "1 A 3 ",
  };
  for (const std::string& attribute : tokens) {
    SCOPED_TRACE(attribute);
    UDAExtensionData record;
    EXPECT_THROW(stepext_test::LoadText(record, kOneAttributePrefix + attribute),
                 boost::archive::archive_exception);
    // What the record holds after a refused load is left open, so the results are discarded. It
    // must merely still be possible to walk through it and save it.
    static_cast<void>(Describe(record));
    static_cast<void>(stepext_test::SaveText(record));
  }
}

TEST(UserAttribute, ValueTypeNamesTheStoredTypeAndKeepsUnknownNumbers) {
  UserAttribute attribute;
  EXPECT_EQ(attribute.ValueType(), UserAttribute::kValueTypeNone);
  attribute.SetValue(L"text");
  EXPECT_EQ(attribute.ValueType(), UserAttribute::kValueTypeString);
  attribute.SetValue(3);
  EXPECT_EQ(attribute.ValueType(), UserAttribute::kValueTypeInt);
  attribute.SetValue(0.5);
  EXPECT_EQ(attribute.ValueType(), UserAttribute::kValueTypeDouble);
  attribute.SetValue(false);
  EXPECT_EQ(attribute.ValueType(), UserAttribute::kValueTypeBool);
  // 9 matches no enumerator, so it is compared as an int.
  EXPECT_EQ(static_cast<int>(LoadOne(kOneAttributePrefix + "1 A 9").ValueType()), 9);
}

TEST(UserAttribute, QueriesAnswerOnAConstAttribute) {
  UserAttribute stored;
  stored.SetValue(L"steel");
  // Through a const reference these calls compile only if the queries are const members. Describe
  // would not show this, as it takes a non-const attribute.
  const UserAttribute& attribute = stored;
  UTF16String text;
  int integer = 7;
  double real = 1.5;
  bool boolean = true;
  EXPECT_TRUE(attribute.IsString(text));
  EXPECT_EQ(uda_test::Utf8(text), "steel");
  EXPECT_FALSE(attribute.IsInt(integer));
  EXPECT_FALSE(attribute.IsDouble(real));
  EXPECT_FALSE(attribute.IsBool(boolean));
  EXPECT_EQ(integer, 7);
  EXPECT_EQ(real, 1.5);
  EXPECT_TRUE(boolean);
}

// Every integer type is stored as an int when it fits and refused when it does not, leaving the
// value in place.
TEST(UserAttribute, SetValueOfOtherIntegerTypesChecksTheRange) {
  // A long converts equally well to int, double and bool, so with just those overloads the call
  // would be ambiguous and CanSetValue would be false.
  static_assert(CanSetValue<long>::value && CanSetValue<std::size_t>::value &&
                CanSetValue<long long>::value && CanSetValue<unsigned>::value &&
                CanSetValue<short>::value && CanSetValue<std::uint64_t>::value);
  struct Case {
    const char* name;
    std::function<void(UserAttribute&)> set;
    bool fits;
    // Read only when fits is true; the refused cases carry a 0 that is not compared.
    int stored;
  };
  // The limits and their nearest neighbours are covered. The range must be checked in the original
  // type: UINT_MAX narrowed to int first would become -1 and look as if it fitted.
  const std::vector<Case> cases = {
      {"long -5", [](UserAttribute& a) { a.SetValue(-5L); }, true, -5},
      {"long INT_MAX", [](UserAttribute& a) { a.SetValue(static_cast<long>(INT_MAX)); }, true,
       INT_MAX},
      {"long INT_MIN", [](UserAttribute& a) { a.SetValue(static_cast<long>(INT_MIN)); }, true,
       INT_MIN},
      {"long INT_MAX + 1", [](UserAttribute& a) { a.SetValue(static_cast<long>(INT_MAX) + 1); },
       false, 0},
      {"long INT_MIN - 1", [](UserAttribute& a) { a.SetValue(static_cast<long>(INT_MIN) - 1); },
       false, 0},
      {"long long max", [](UserAttribute& a) { a.SetValue(LLONG_MAX); }, false, 0},
      {"size_t 42", [](UserAttribute& a) { a.SetValue(std::size_t{42}); }, true, 42},
      {"size_t INT_MAX + 1",
       [](UserAttribute& a) { a.SetValue(static_cast<std::size_t>(INT_MAX) + 1); }, false, 0},
      {"unsigned max", [](UserAttribute& a) { a.SetValue(UINT_MAX); }, false, 0},
      {"uint64 0", [](UserAttribute& a) { a.SetValue(std::uint64_t{0}); }, true, 0},
      {"short -32768", [](UserAttribute& a) { a.SetValue(static_cast<short>(SHRT_MIN)); }, true,
       SHRT_MIN},
      {"unsigned short max",
       [](UserAttribute& a) { a.SetValue(static_cast<unsigned short>(USHRT_MAX)); }, true,
       USHRT_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UserAttribute attribute;
    // Starting from a string shows both outcomes: an accepted number must replace the text and its
    // type, and a refused one must leave both untouched.
    attribute.SetValue(L"before");
    if (c.fits) {
      c.set(attribute);
      int value = 0;
      ASSERT_TRUE(attribute.IsInt(value));
      EXPECT_EQ(value, c.stored);
    } else {
      // The exception has to come before anything is changed, since the old string is queried
      // right after it.
      EXPECT_THROW(c.set(attribute), std::out_of_range);
      UTF16String text;
      ASSERT_TRUE(attribute.IsString(text));
      EXPECT_EQ(uda_test::Utf8(text), "before");
    }
  }
}

TEST(UserAttribute, SetValueTakesStandardStrings) {
  static_assert(CanSetValue<std::string>::value && CanSetValue<std::wstring>::value);
  static_assert(!CanSetValue<const char*>::value, "a narrow literal stays refused");
  UserAttribute attribute;
  UTF16String text;
  // The two bytes c3 a9 are one character in UTF-8, so the stored text ends in the single U+00E9.
  // Taking the bytes one by one would give two characters.
  attribute.SetValue(std::string("Stahl \xc3\xa9"));  // UTF-8
  ASSERT_TRUE(attribute.IsString(text));
  EXPECT_EQ(std::wstring(text.Value()), L"Stahl \u00e9");
  attribute.SetValue(std::wstring(L"\u00fcber"));
  ASSERT_TRUE(attribute.IsString(text));
  EXPECT_EQ(std::wstring(text.Value()), L"\u00fcber");
  attribute.SetValue(std::string("bad \xff"));  // ill-formed UTF-8 is replaced, not dropped
  ASSERT_TRUE(attribute.IsString(text));
  EXPECT_EQ(std::wstring(text.Value()), L"bad \ufffd");
}
