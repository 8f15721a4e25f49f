#include "AllocationHook.hpp"

#include <malloc.h>

#include <cstdlib>
#include <new>

namespace stepext_alloc {
namespace {

std::size_t g_liveBlocks = 0;
std::size_t g_liveBytes = 0;
std::size_t g_peakBytes = 0;
std::size_t g_allocations = 0;
// Calls of operator new left before the injected failure; 0 when disarmed.
std::size_t g_untilFailure = 0;
bool g_fired = false;

// True when this call is the one that must fail.
bool FailThisCall() {
  if (g_untilFailure == 0) return false;
  if (--g_untilFailure != 0) return false;
  g_fired = true;
  return true;
}

void Note(void* block) {
  ++g_liveBlocks;
  ++g_allocations;
  g_liveBytes += malloc_usable_size(block);
  if (g_liveBytes > g_peakBytes) g_peakBytes = g_liveBytes;
}

void* TryAllocate(std::size_t size) noexcept {
  if (FailThisCall()) return nullptr;
  void* const block = std::malloc(size == 0 ? 1 : size);
  if (block != nullptr) Note(block);
  return block;
}

void* TryAllocateAligned(std::size_t size, std::align_val_t alignment) noexcept {
  if (FailThisCall()) return nullptr;
  std::size_t align = static_cast<std::size_t>(alignment);
  if (align < sizeof(void*)) align = sizeof(void*);
  void* block = nullptr;
  if (posix_memalign(&block, align, size == 0 ? 1 : size) != 0) return nullptr;
  Note(block);
  return block;
}

void* Allocate(std::size_t size) {
  void* const block = TryAllocate(size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
  void* const block = TryAllocateAligned(size, alignment);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void Release(void* block) noexcept {
  if (block == nullptr) return;
  --g_liveBlocks;
  g_liveBytes -= malloc_usable_size(block);
  std::free(block);
}

}  // namespace

std::size_t LiveBlocks() { return g_liveBlocks; }
std::size_t LiveBytes() { return g_liveBytes; }
std::size_t Allocations() { return g_allocations; }

PeakProbe::PeakProbe() : m_startBytes(g_liveBytes), m_startAllocations(g_allocations) {
  g_peakBytes = g_liveBytes;
}
std::size_t PeakProbe::PeakAbove() const { return g_peakBytes - m_startBytes; }
std::size_t PeakProbe::LiveAbove() const {
  return g_liveBytes >= m_startBytes ? g_liveBytes - m_startBytes : 0;
}
std::size_t PeakProbe::AllocationsSince() const { return g_allocations - m_startAllocations; }

FailureInjection::FailureInjection(std::size_t n) {
  g_fired = false;
  g_untilFailure = n;
}

FailureInjection::~FailureInjection() { g_untilFailure = 0; }

bool FailureInjection::Fired() const { return g_fired; }

}  // namespace stepext_alloc

using stepext_alloc::Allocate;
using stepext_alloc::AllocateAligned;
using stepext_alloc::Release;
using stepext_alloc::TryAllocate;
using stepext_alloc::TryAllocateAligned;

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return TryAllocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return TryAllocate(size); }
void* operator new(std::size_t size, std::align_val_t alignment) {
  return AllocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return AllocateAligned(size, alignment);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return TryAllocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return TryAllocateAligned(size, alignment);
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
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept {
  Release(block);
}
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept {
  Release(block);
}
