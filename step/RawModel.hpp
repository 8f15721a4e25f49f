#pragma once
// The instances of a Part 21 file as Open CASCADE's parser reads them without a schema: every
// instance is a StepData_UndefinedEntity holding its parameters as written (strings with their
// quotes and escapes, numbers as text, references resolved to other instances). Reading every
// value from the text keeps what OCCT's typed classes lose (an integer count in a
// VALUE_REPRESENTATION_ITEM, a NUMERIC_MEASURE, a real written into an INTEGER_REPRESENTATION_ITEM).

#include <Standard_Handle.hxx>
#include <StepData_StepModel.hxx>
#include <StepData_UndefinedEntity.hxx>

#include <optional>
#include <utility>
#include <string>
#include <vector>

namespace VKR {
namespace STEPExtensionData {
namespace STEP {
namespace detail {

using Instance = Handle(StepData_UndefinedEntity);

// Parses text; throws ReadError when the text is not a well-formed Part 21 file.
Handle(StepData_StepModel) ParseModel(const char* data, std::size_t size);

// The decoded text of a Part 21 string literal given with its quotes: '' and the \X\, \X2\,
// \X4\ and \S\ escapes become the characters they stand for, in UTF-8. A malformed escape is
// kept as written.
std::string DecodeString(const std::string& literal);

// Drops every parameter of every instance. Instances that reference each other hold each
// other's handles, so a model with a cycle of references would otherwise never be freed.
void ReleaseModel(const Handle(StepData_StepModel)& model);

// Calls ReleaseModel when it goes out of scope.
class ModelRelease {
public:
  explicit ModelRelease(Handle(StepData_StepModel) model) : m_model(std::move(model)) {}
  ~ModelRelease() { ReleaseModel(m_model); }
  ModelRelease(const ModelRelease&) = delete;
  ModelRelease& operator=(const ModelRelease&) = delete;

private:
  Handle(StepData_StepModel) m_model;
};

// A read-only view of one instance of the model, or of one part of a complex instance.
class View {
public:
  View() = default;
  View(const Handle(StepData_StepModel)& model, const Instance& instance);

  bool IsNull() const { return m_instance.IsNull(); }
  const Instance& Raw() const { return m_instance; }
  // The instance number (#N), 0 for a sub-list or a typed parameter.
  long Label() const;
  // The type of this simple instance or part; for a complex instance its first part.
  std::string Type() const;
  // "TYPE" for a simple instance, "(A B C)" for a complex one.
  std::string FullType() const;
  bool IsComplex() const;
  // The part of a complex instance with that type; for a simple instance itself when the type
  // matches. Null otherwise.
  View Part(const char* type) const;
  bool Has(const char* type) const { return !Part(type).IsNull(); }

  int Count() const;
  // The decoded string at index (1-based); nothing for $, a missing or non-string parameter.
  std::optional<std::string> Text(int index) const;
  // A number (integer or real); nothing otherwise.
  std::optional<double> Number(int index) const;
  // An enumeration value without its dots (T, F, U, MILLI, ...).
  std::optional<std::string> Enum(int index) const;
  // The instance a reference names; null for $, a dangling reference or another parameter.
  View Ref(int index) const;
  // A list or a typed parameter such as COUNT_MEASURE(3); null otherwise.
  View Sub(int index) const;
  // The elements of a list parameter that are references (dangling ones left out), with the
  // number of elements that were not.
  std::vector<View> RefList(int index, int* dangling = nullptr) const;

private:
  Handle(StepData_StepModel) m_model;
  Instance m_instance;
  Instance m_head;  // the instance whose number Label gives
};

// Every instance of the model in file order.
std::vector<View> Instances(const Handle(StepData_StepModel)& model);
// The FILE_SCHEMA strings of the header.
std::vector<std::string> Schema(const Handle(StepData_StepModel)& model);

}  // namespace detail
}  // namespace STEP
}  // namespace STEPExtensionData
}  // namespace VKR
