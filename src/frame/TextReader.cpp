#include "frame/TextReader.hpp"

#include <charconv>
#include <cstring>
#include <system_error>

#include "frame/Archive.hpp"

namespace VKR {
namespace STEPExtensionData {
namespace detail {

TextReader::TextReader(const char* text, std::size_t size,
                       const std::vector<TextWriter::ClassTraits>& classes)
    : m_at(text), m_end(text + size), m_traits(classes), m_classes(classes.size()) {}

void TextReader::Skip() {
  while (m_at < m_end && (*m_at == ' ' || *m_at == '\n')) ++m_at;
}

bool TextReader::Header() {
  std::string signature;
  std::uint64_t version = 0;
  return String(signature) && signature == "serialization::archive" && Unsigned(version) &&
         version == kArchiveLibraryVersion;
}

bool TextReader::Int(std::int64_t& value) {
  Skip();
  const std::from_chars_result result = std::from_chars(m_at, m_end, value);
  if (result.ec != std::errc() || result.ptr == m_at) return false;
  m_at = result.ptr;
  return true;
}

bool TextReader::Unsigned(std::uint64_t& value) {
  Skip();
  if (m_at < m_end && *m_at == '-') return false;
  const std::from_chars_result result = std::from_chars(m_at, m_end, value);
  if (result.ec != std::errc() || result.ptr == m_at) return false;
  m_at = result.ptr;
  return true;
}

bool TextReader::Bool(bool& value) {
  std::uint64_t number = 0;
  if (!Unsigned(number) || number > 1) return false;
  value = number == 1;
  return true;
}

bool TextReader::Double(double& value) {
  Skip();
  const std::from_chars_result result =
      std::from_chars(m_at, m_end, value, std::chars_format::scientific);
  if (result.ec != std::errc() || result.ptr == m_at) return false;
  m_at = result.ptr;
  return true;
}

bool TextReader::String(std::string& bytes) {
  std::uint64_t size = 0;
  if (!Unsigned(size)) return false;
  // One separator, then exactly size bytes.
  if (m_at >= m_end || *m_at != ' ') return false;
  ++m_at;
  if (size > static_cast<std::uint64_t>(m_end - m_at)) return false;
  bytes.assign(m_at, static_cast<std::size_t>(size));
  m_at += size;
  return true;
}

bool TextReader::Count(std::uint64_t& count) {
  if (!Unsigned(count)) return false;
  return count <= static_cast<std::uint64_t>(m_end - m_at) / 2 + 1;
}

int TextReader::Register(std::size_t cls) {
  ClassState& state = m_classes[cls];
  if (state.id < 0) state.id = m_nextClassId++;
  return state.id;
}

bool TextReader::Preamble(std::size_t cls) {
  bool tracked = false;
  std::uint64_t version = 0;
  if (!Bool(tracked) || tracked != m_traits[cls].tracked || !Unsigned(version) || version != 0)
    return false;
  m_classes[cls].initialized = true;
  return true;
}

bool TextReader::ObjectId() {
  std::uint64_t id = 0;
  if (!Unsigned(id) || id != m_nextObjectId) return false;
  ++m_nextObjectId;
  return true;
}

bool TextReader::Object(std::size_t cls) {
  Register(cls);
  if (!m_classes[cls].initialized && !Preamble(cls)) return false;
  return !m_traits[cls].tracked || ObjectId();
}

bool TextReader::Pointer(std::size_t staticCls, const std::vector<std::size_t>& candidates,
                         std::size_t& trueCls, bool& isNull) {
  Register(staticCls);
  std::int64_t id = 0;
  if (!Int(id)) return false;
  isNull = id == -1;
  trueCls = staticCls;
  if (isNull) return true;
  bool found = false;
  for (const std::size_t candidate : candidates) {
    if (m_classes[candidate].id == id) {
      trueCls = candidate;
      found = true;
      break;
    }
  }
  if (!found) {
    // A class new to the text, named by its export key.
    if (id != m_nextClassId) return false;
    std::string key;
    if (!String(key)) return false;
    for (const std::size_t candidate : candidates) {
      const char* const known = m_traits[candidate].key;
      if (known != nullptr && m_classes[candidate].id < 0 && key == known) {
        trueCls = candidate;
        found = true;
        break;
      }
    }
    if (!found) return false;
    Register(trueCls);
  }
  if (!m_classes[trueCls].initialized && !Preamble(trueCls)) return false;
  return !m_traits[trueCls].tracked || ObjectId();
}

}  // namespace detail
}  // namespace STEPExtensionData
}  // namespace VKR
