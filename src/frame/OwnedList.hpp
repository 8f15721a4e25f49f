#pragma once
// The list a record owns: a Vector of owned entries behind a pointer, null entries kept. Both
// records archive the pointer itself, so the list is written as the object it always was.

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <utility>

#include "STEPExtensionData/Vector.hpp"
#include "vkr_api/Types.hpp"

namespace VKR {
namespace STEPExtensionData {
namespace detail {

template <class Entry>
struct OwnedList {
  using List = Vector<Entry*>;

  // Takes ownership once the entry is in the list; on failure the list is unchanged and the
  // entry is still the caller's.
  static void Add(List& list, Entry* entry) { list.push_back(entry); }

  // The entry is deleted if it cannot be added.
  static void Add(List& list, std::unique_ptr<Entry> entry) {
    list.push_back(entry.get());
    static_cast<void>(entry.release());
  }

  static void Clear(List& list) {
    for (Entry* entry : list) delete entry;
    list.clear();
  }

  static void Destroy(List*& list) {
    if (list == nullptr) return;
    Clear(*list);
    delete list;
    list = nullptr;
  }

  // Moves from's list into a record being made; from is left with a new empty list.
  static void MoveConstruct(List*& to, List*& from) {
    List* const empty = new List();
    to = from;
    from = empty;
  }

  // Moves from's entries into to, whose own are deleted; from keeps an empty list.
  static void MoveAssign(List*& to, List*& from) noexcept {
    if (to == from) return;
    std::swap(to, from);
    Clear(*from);
  }

  static std::size_t Size(const List& list) { return list.size(); }

  // The entry at index, or null past the end.
  static Entry* AtOrNull(const List& list, std::size_t index) {
    static_cast<void>(AssertOption::IsAssertEnabled());
    return index < list.size() ? list[index] : nullptr;
  }

  // The entry at index; throws std::out_of_range past the end.
  static Entry* At(const List& list, std::size_t index) {
    static_cast<void>(AssertOption::IsAssertEnabled());
    if (index >= list.size()) throw std::out_of_range("invalid vector<T> subscript");
    return list[index];
  }

  template <class Archive>
  static void Save(Archive& archive, const List* list) {
    archive << list;
  }

  // Replaces list by the one read. The record owns a list whatever happens: a null list
  // pointer reads as an empty list, and after a failure the list holds null entries and
  // complete ones, as the archive leaves them.
  template <class Archive>
  static void Load(Archive& archive, List*& list) {
    // Allocated first, so that nothing can fail between dropping the old list and owning one.
    auto fallback = std::make_unique<List>();
    Destroy(list);
    List* loaded = nullptr;
    try {
      archive >> loaded;
    } catch (...) {
      list = loaded ? loaded : fallback.release();
      throw;
    }
    list = loaded ? loaded : fallback.release();
  }
};

}  // namespace detail
}  // namespace STEPExtensionData
}  // namespace VKR
