#pragma once
// Memory figures of one measured call, read from the allocation hook that each benchmark binary
// links (it replaces the global operator new and delete). The hook counts the bytes currently
// allocated (as malloc reports their usable size), their peak and the number of allocations.
// The benchmarks are single-threaded, as the hook's plain counters require.

#include <cstddef>

#include "AllocationHook.hpp"

namespace stepext_bench {

// The hook counts in every build, the sanitizer builds included.
inline bool CountingEnabled() { return true; }

// Bytes allocated between the probe's start and Stop().
class MemoryProbe {
public:
  // Starts counting from the bytes allocated now; the peak restarts at that level.
  MemoryProbe() = default;
  void Stop() {
    m_peak = m_probe.PeakAbove();
    m_retained = m_probe.LiveAbove();
    m_allocations = m_probe.AllocationsSince();
  }

  // Highest level above the start.
  std::size_t PeakExtra() const { return m_peak; }
  // Level at Stop() above the start: what the measured call left allocated.
  std::size_t Retained() const { return m_retained; }
  std::size_t Allocations() const { return m_allocations; }

private:
  stepext_alloc::PeakProbe m_probe;
  std::size_t m_peak = 0;
  std::size_t m_retained = 0;
  std::size_t m_allocations = 0;
};

}  // namespace stepext_bench
