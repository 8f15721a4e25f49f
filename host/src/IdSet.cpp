#include "vkr_api/IdSet.hpp"

#include <stdexcept>

namespace VKR {

IdSet::IdSet() = default;
IdSet::IdSet(std::initializer_list<std::uint64_t> ids) : m_ids(ids) {}
IdSet::IdSet(const IdSet& other) = default;
IdSet& IdSet::operator=(const IdSet& other) = default;
IdSet::~IdSet() = default;
std::size_t IdSet::Size() const { return m_ids.size(); }
std::uint64_t IdSet::At(std::size_t index) const { return m_ids.at(index); }
void IdSet::Append(std::uint64_t id) { m_ids.push_back(id); }
bool IdSet::operator==(const IdSet& other) const { return m_ids == other.m_ids; }

}  // namespace VKR
