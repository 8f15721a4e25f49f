#include "CountingAllocator.hpp"

#include <malloc.h>

#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define STEPEXT_BENCH_COUNTING 0
#else
#define STEPEXT_BENCH_COUNTING 1
#endif

namespace stepext_bench {
namespace {

std::size_t g_current = 0;
std::size_t g_peak = 0;
std::size_t g_count = 0;

}  // namespace

bool CountingEnabled() { return STEPEXT_BENCH_COUNTING != 0; }

MemoryProbe::MemoryProbe() : m_startBytes(g_current), m_startCount(g_count) { g_peak = g_current; }

void MemoryProbe::Stop() {
  m_peak = g_peak - m_startBytes;
  m_retained = g_current >= m_startBytes ? g_current - m_startBytes : 0;
  m_allocations = g_count - m_startCount;
}

}  // namespace stepext_bench

#if STEPEXT_BENCH_COUNTING

namespace {

using stepext_bench::g_count;
using stepext_bench::g_current;
using stepext_bench::g_peak;

void Note(void* block) {
  g_current += malloc_usable_size(block);
  ++g_count;
  if (g_current > g_peak) g_peak = g_current;
}

void* Allocate(std::size_t size) {
  void* const block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  Note(block);
  return block;
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
  const auto align = static_cast<std::size_t>(alignment);
  const std::size_t rounded = (size + align - 1) / align * align;
  void* const block = std::aligned_alloc(align, rounded == 0 ? align : rounded);
  if (block == nullptr) throw std::bad_alloc();
  Note(block);
  return block;
}

void Release(void* block) noexcept {
  if (block == nullptr) return;
  g_current -= malloc_usable_size(block);
  std::free(block);
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new(std::size_t size, std::align_val_t alignment) {
  return AllocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return AllocateAligned(size, alignment);
}

void operator delete(void* block) noexcept { Release(block); }
void operator delete[](void* block) noexcept { Release(block); }
void operator delete(void* block, std::size_t) noexcept { Release(block); }
void operator delete[](void* block, std::size_t) noexcept { Release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { Release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { Release(block); }
void operator delete(void* block, std::align_val_t) noexcept { Release(block); }
void operator delete[](void* block, std::align_val_t) noexcept { Release(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { Release(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { Release(block); }

#endif
