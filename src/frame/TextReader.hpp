#pragma once
// A reader of the archive text that the library's own writer produces, for the common case: the
// text of a record written by this library, or by Boost's writer, which writes the same bytes.
// It follows the writer's steps in reverse and gives up (returns false) at the first thing it
// does not expect; the caller then reads the text with the archive-based reader, whose rules and
// messages hold for every other text. Every read is bounded by the text's end.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "frame/TextWriter.hpp"

namespace VKR {
namespace STEPExtensionData {
namespace detail {

class TextReader {
public:
  TextReader(const char* text, std::size_t size,
             const std::vector<TextWriter::ClassTraits>& classes);

  // The header of library version 16.
  bool Header();
  bool Int(std::int64_t& value);
  bool Unsigned(std::uint64_t& value);
  bool Bool(bool& value);
  bool Double(double& value);
  // A byte string: its length, one space, its bytes.
  bool String(std::string& bytes);
  // A count of elements that the text left can hold (each takes two characters at least).
  bool Count(std::uint64_t& count);

  // The steps of TextWriter::Object and Pointer, read back. Pointer tells a null pointer by
  // trueCls == staticCls with isNull set; candidates are the classes the pointer may name.
  bool Object(std::size_t cls);
  bool Pointer(std::size_t staticCls, const std::vector<std::size_t>& candidates,
               std::size_t& trueCls, bool& isNull);

private:
  struct ClassState {
    int id = -1;
    bool initialized = false;
  };

  void Skip();
  int Register(std::size_t cls);
  bool Preamble(std::size_t cls);
  bool ObjectId();

  const char* m_at;
  const char* m_end;
  const std::vector<TextWriter::ClassTraits>& m_traits;
  std::vector<ClassState> m_classes;
  int m_nextClassId = 0;
  std::uint64_t m_nextObjectId = 0;
};

}  // namespace detail
}  // namespace STEPExtensionData
}  // namespace VKR
