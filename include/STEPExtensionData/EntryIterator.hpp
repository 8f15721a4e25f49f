#pragma once
// Iterates over the entries a record owns, yielding each one as the record's accessor does.

#include <cstddef>
#include <iterator>
#include <vector>

namespace VKR {
namespace STEPExtensionData {

// Stored: the pointer type the list holds; Yielded: the pointer type handed out.
template <class Stored, class Yielded>
class EntryIterator {
  using Base = typename std::vector<Stored>::const_iterator;

public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = Yielded;
  using difference_type = std::ptrdiff_t;
  using pointer = const Yielded*;
  using reference = Yielded;

  EntryIterator() = default;
  explicit EntryIterator(Base position) : m_position(position) {}

  Yielded operator*() const { return *m_position; }
  EntryIterator& operator++() {
    ++m_position;
    return *this;
  }
  EntryIterator operator++(int) {
    EntryIterator before = *this;
    ++m_position;
    return before;
  }

  friend bool operator==(const EntryIterator& a, const EntryIterator& b) {
    return a.m_position == b.m_position;
  }
  friend bool operator!=(const EntryIterator& a, const EntryIterator& b) { return !(a == b); }

private:
  Base m_position{};
};

}  // namespace STEPExtensionData
}  // namespace VKR
