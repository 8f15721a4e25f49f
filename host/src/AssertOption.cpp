#include <atomic>

#include "vkr_api/Types.hpp"

namespace VKR {
namespace {
std::atomic<bool> g_assertEnabled{false};
std::atomic<std::uint64_t> g_queries{0};
}  // namespace

bool AssertOption::IsAssertEnabled() {
  g_queries.fetch_add(1, std::memory_order_relaxed);
  return g_assertEnabled.load(std::memory_order_relaxed);
}
void AssertOption::SetAssertEnabled(bool enabled) { g_assertEnabled = enabled; }
std::uint64_t AssertOption::QueryCount() { return g_queries.load(std::memory_order_relaxed); }

}  // namespace VKR
