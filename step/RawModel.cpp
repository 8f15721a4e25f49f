#include "RawModel.hpp"

#include <Interface_Check.hxx>
#include <Interface_EntityIterator.hxx>
#include <Interface_UndefinedContent.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_PrinterOStream.hxx>
#include <Standard_Failure.hxx>
#include <StepData_Protocol.hxx>
#include <StepFile_Read.hxx>
#include <TCollection_HAsciiString.hxx>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <istream>
#include <mutex>
#include <streambuf>

#include "STEPExtensionData/STEP/StepReader.hpp"

namespace VKR {
namespace STEPExtensionData {
namespace STEP {
namespace detail {
namespace {

// An input stream over the caller's bytes, without a copy.
class MemoryBuffer : public std::streambuf {
public:
  MemoryBuffer(const char* data, std::size_t size) {
    char* begin = const_cast<char*>(data);  // only ever read
    setg(begin, begin, begin + size);
  }
};

void SilenceMessenger() {
  static std::once_flag once;
  std::call_once(once, [] {
    Message::DefaultMessenger()->RemovePrinters(STANDARD_TYPE(Message_PrinterOStream));
  });
}

void AppendUtf8(std::string& out, std::uint32_t code) {
  if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

bool Hex(const std::string& text, std::size_t at, std::size_t digits, std::uint32_t& value) {
  if (at + digits > text.size()) return false;
  value = 0;
  for (std::size_t i = at; i < at + digits; ++i) {
    const char c = text[i];
    std::uint32_t digit;
    if (c >= '0' && c <= '9') digit = static_cast<std::uint32_t>(c - '0');
    else if (c >= 'A' && c <= 'F') digit = static_cast<std::uint32_t>(c - 'A' + 10);
    else if (c >= 'a' && c <= 'f') digit = static_cast<std::uint32_t>(c - 'a' + 10);
    else return false;
    value = value * 16 + digit;
  }
  return true;
}

bool StartsAt(const std::string& text, std::size_t at, const char* token) {
  return text.compare(at, std::strlen(token), token) == 0;
}

// Decodes the \X2\ or \X4\ run starting at `at` (after the directive) up to \X0\; returns the
// index after \X0\, or 0 when the run is malformed.
std::size_t DecodeWide(const std::string& text, std::size_t at, std::size_t digits,
                       std::string& out) {
  std::string decoded;
  std::uint32_t pendingHigh = 0;
  while (at < text.size()) {
    if (StartsAt(text, at, "\\X0\\")) {
      if (pendingHigh != 0) AppendUtf8(decoded, 0xFFFD);
      out += decoded;
      return at + 4;
    }
    std::uint32_t unit;
    if (!Hex(text, at, digits, unit)) return 0;
    at += digits;
    if (digits == 4 && unit >= 0xD800 && unit <= 0xDBFF) {
      if (pendingHigh != 0) AppendUtf8(decoded, 0xFFFD);
      pendingHigh = unit;
      continue;
    }
    if (digits == 4 && unit >= 0xDC00 && unit <= 0xDFFF && pendingHigh != 0) {
      AppendUtf8(decoded, 0x10000 + ((pendingHigh - 0xD800) << 10) + (unit - 0xDC00));
      pendingHigh = 0;
      continue;
    }
    if (pendingHigh != 0) AppendUtf8(decoded, 0xFFFD);
    pendingHigh = 0;
    AppendUtf8(decoded, unit);
  }
  return 0;
}

}  // namespace

std::string DecodeString(const std::string& literal) {
  std::string text = literal;
  if (text.size() >= 2 && text.front() == '\'' && text.back() == '\'') {
    text = text.substr(1, text.size() - 2);
  }
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '\'' && i + 1 < text.size() && text[i + 1] == '\'') {
      out += '\'';
      i += 2;
    } else if (c == '\r' || c == '\n') {
      ++i;  // line breaks inside a string are not part of it
    } else if (c != '\\') {
      out += c;
      ++i;
    } else if (StartsAt(text, i, "\\\\")) {
      out += '\\';
      i += 2;
    } else if (StartsAt(text, i, "\\S\\") && i + 3 < text.size()) {
      AppendUtf8(out, 0x80u + static_cast<unsigned char>(text[i + 3]) % 0x80u);
      i += 4;
    } else if (i + 3 < text.size() && text[i + 1] == 'P' && text[i + 3] == '\\' &&
               text[i + 2] >= 'A' && text[i + 2] <= 'I') {
      i += 4;  // code page directive: \S\ stays within ISO 8859-1
    } else if (std::uint32_t code; StartsAt(text, i, "\\X\\") && Hex(text, i + 3, 2, code)) {
      AppendUtf8(out, code);
      i += 5;
    } else if (std::size_t next; (StartsAt(text, i, "\\X2\\") || StartsAt(text, i, "\\X4\\")) &&
                                 (next = DecodeWide(text, i + 4, text[i + 2] == '2' ? 4 : 8,
                                                    out)) != 0) {
      i = next;
    } else if (StartsAt(text, i, "\\X0\\")) {
      i += 4;
    } else {
      out += c;  // not an escape: kept as written
      ++i;
    }
  }
  return out;
}

Handle(StepData_StepModel) ParseModel(const char* data, std::size_t size) {
  SilenceMessenger();
  MemoryBuffer buffer(data, size);
  std::istream stream(&buffer);
  Handle(StepData_StepModel) model = new StepData_StepModel;
  Handle(StepData_Protocol) protocol = new StepData_Protocol;
  model->SetProtocol(protocol);
  Standard_Integer status = 1;
  try {
    status = StepFile_Read("input", &stream, model, protocol);
  } catch (const Standard_Failure& failure) {
    ReleaseModel(model);
    throw ReadError(std::string("not a readable Part 21 file: ") + failure.GetMessageString());
  }
  if (status != 0) {
    ReleaseModel(model);
    throw ReadError("not a well-formed Part 21 file");
  }
  const Handle(Interface_Check)& check = model->GlobalCheck(Standard_True);
  for (Standard_Integer i = 1; i <= check->NbFails(); ++i) {
    const std::string fail = check->CFail(i);
    if (fail.find("Parsing") != std::string::npos || fail.find("syntax") != std::string::npos) {
      ReleaseModel(model);
      throw ReadError("not a well-formed Part 21 file: " + fail);
    }
  }
  return model;
}

namespace {

// Points every reference of the instance (and of its parts) at one empty placeholder, which
// releases what it referenced without rebuilding its parameter lists.
void ClearInstance(const Instance& instance, const Handle(Standard_Transient)& placeholder) {
  for (Instance part = instance; !part.IsNull(); part = part->Next()) {
    const Handle(Interface_UndefinedContent) content = part->UndefinedContent();
    if (content.IsNull()) continue;
    for (Standard_Integer i = 1; i <= content->NbParams(); ++i) {
      if (content->IsParamEntity(i)) content->SetEntity(i, placeholder);
    }
  }
}

}  // namespace

void ReleaseModel(const Handle(StepData_StepModel)& model) {
  if (model.IsNull()) return;
  const Handle(Standard_Transient) placeholder = new StepData_UndefinedEntity;
  for (Standard_Integer i = 1; i <= model->NbEntities(); ++i) {
    ClearInstance(Handle(StepData_UndefinedEntity)::DownCast(model->Value(i)), placeholder);
  }
  Interface_EntityIterator header = model->Header();
  for (header.Start(); header.More(); header.Next()) {
    ClearInstance(Handle(StepData_UndefinedEntity)::DownCast(header.Value()), placeholder);
  }
  model->ClearEntities();
  model->ClearHeader();
}

View::View(const Handle(StepData_StepModel)& model, const Instance& instance)
    : m_model(model), m_instance(instance), m_head(instance) {}

long View::Label() const {
  if (m_head.IsNull()) return 0;
  return m_model->IdentLabel(m_head);
}

std::string View::Type() const {
  if (m_instance.IsNull()) return std::string();
  const char* type = m_instance->StepType();
  return type == nullptr ? std::string() : std::string(type);
}

bool View::IsComplex() const { return !m_instance.IsNull() && m_instance->IsComplex(); }

std::string View::FullType() const {
  if (!IsComplex()) return Type();
  std::string out = "(";
  for (Instance part = m_instance; !part.IsNull(); part = part->Next()) {
    if (out.size() > 1) out += ' ';
    out += part->StepType();
  }
  return out + ")";
}

View View::Part(const char* type) const {
  for (Instance part = m_instance; !part.IsNull(); part = part->IsComplex() ? part->Next() : Instance()) {
    if (std::strcmp(part->StepType(), type) == 0) {
      View view(m_model, part);
      view.m_head = m_head;
      return view;
    }
  }
  return View();
}

int View::Count() const {
  if (m_instance.IsNull()) return 0;
  return m_instance->UndefinedContent()->NbParams();
}

std::optional<std::string> View::Text(int index) const {
  if (index < 1 || index > Count()) return std::nullopt;
  const Handle(Interface_UndefinedContent) content = m_instance->UndefinedContent();
  if (content->ParamType(index) != Interface_ParamText || content->IsParamEntity(index)) {
    return std::nullopt;
  }
  return DecodeString(content->ParamValue(index)->ToCString());
}

std::optional<double> View::Number(int index) const {
  if (index < 1 || index > Count()) return std::nullopt;
  const Handle(Interface_UndefinedContent) content = m_instance->UndefinedContent();
  const Interface_ParamType type = content->ParamType(index);
  if ((type != Interface_ParamInteger && type != Interface_ParamReal) ||
      content->IsParamEntity(index)) {
    return std::nullopt;
  }
  const char* text = content->ParamValue(index)->ToCString();
  const char* end = text + std::strlen(text);
  if (*text == '+') ++text;
  double value = 0;
  const auto result = std::from_chars(text, end, value);
  if (result.ec != std::errc() || result.ptr != end) return std::nullopt;
  return value;
}

std::optional<std::string> View::Enum(int index) const {
  if (index < 1 || index > Count()) return std::nullopt;
  const Handle(Interface_UndefinedContent) content = m_instance->UndefinedContent();
  const Interface_ParamType type = content->ParamType(index);
  if ((type != Interface_ParamEnum && type != Interface_ParamLogical) ||
      content->IsParamEntity(index)) {
    return std::nullopt;
  }
  std::string text = content->ParamValue(index)->ToCString();
  if (text.size() >= 2 && text.front() == '.' && text.back() == '.') {
    text = text.substr(1, text.size() - 2);
  }
  return text;
}

View View::Ref(int index) const {
  if (index < 1 || index > Count()) return View();
  const Handle(Interface_UndefinedContent) content = m_instance->UndefinedContent();
  if (content->ParamType(index) != Interface_ParamIdent || !content->IsParamEntity(index)) {
    return View();
  }
  const Handle(Standard_Transient) entity = content->ParamEntity(index);
  // A reference the parser could not resolve may point at a header entity: only instances of
  // the data section count.
  if (entity.IsNull() || m_model->Number(entity) <= 0) return View();
  return View(m_model, Handle(StepData_UndefinedEntity)::DownCast(entity));
}

View View::Sub(int index) const {
  if (index < 1 || index > Count()) return View();
  const Handle(Interface_UndefinedContent) content = m_instance->UndefinedContent();
  if (content->ParamType(index) != Interface_ParamSub || !content->IsParamEntity(index)) {
    return View();
  }
  View view(m_model, Handle(StepData_UndefinedEntity)::DownCast(content->ParamEntity(index)));
  view.m_head = Instance();
  return view;
}

std::vector<View> View::RefList(int index, int* dangling) const {
  std::vector<View> out;
  int missing = 0;
  const View list = Sub(index);
  for (int i = 1; i <= list.Count(); ++i) {
    View element = list.Ref(i);
    if (element.IsNull()) ++missing;
    else out.push_back(element);
  }
  if (dangling != nullptr) *dangling = missing;
  return out;
}

std::vector<View> Instances(const Handle(StepData_StepModel)& model) {
  std::vector<View> out;
  out.reserve(static_cast<std::size_t>(model->NbEntities()));
  for (Standard_Integer i = 1; i <= model->NbEntities(); ++i) {
    Instance instance = Handle(StepData_UndefinedEntity)::DownCast(model->Value(i));
    if (!instance.IsNull()) out.emplace_back(model, instance);
  }
  return out;
}

std::vector<std::string> Schema(const Handle(StepData_StepModel)& model) {
  std::vector<std::string> out;
  Interface_EntityIterator header = model->Header();
  for (header.Start(); header.More(); header.Next()) {
    const Instance entity = Handle(StepData_UndefinedEntity)::DownCast(header.Value());
    if (entity.IsNull() || std::strcmp(entity->StepType(), "FILE_SCHEMA") != 0) continue;
    const View schemas = View(model, entity).Sub(1);
    for (int i = 1; i <= schemas.Count(); ++i) {
      if (auto text = schemas.Text(i)) out.push_back(*text);
    }
  }
  return out;
}

}  // namespace detail
}  // namespace STEP
}  // namespace STEPExtensionData
}  // namespace VKR
