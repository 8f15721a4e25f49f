#pragma once
// A path of object ids from the model root down to one object.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "vkr_api/Export.hpp"

namespace VKR {

class VKR_API_EXPORT IdSet {
public:
  IdSet();
  IdSet(std::initializer_list<std::uint64_t> ids);
  IdSet(const IdSet& other);
  IdSet& operator=(const IdSet& other);
  ~IdSet();

  std::size_t Size() const;
  std::uint64_t At(std::size_t index) const;
  void Append(std::uint64_t id);

  bool operator==(const IdSet& other) const;
  bool operator!=(const IdSet& other) const { return !(*this == other); }

private:
  std::vector<std::uint64_t> m_ids;
};

}  // namespace VKR
