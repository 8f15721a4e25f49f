#pragma once
// A counting replacement of the global operator new and delete, linked into each benchmark
// binary. It keeps the bytes currently allocated (as malloc reports their usable size), their
// peak and the number of allocations. The benchmarks are single-threaded, so the counters are
// plain integers. Under AddressSanitizer the sanitizer keeps its own allocator and nothing is
// counted.

#include <cstddef>

namespace stepext_bench {

bool CountingEnabled();

// Bytes allocated between the probe's start and Stop().
class MemoryProbe {
public:
  // Starts counting from the bytes allocated now; the peak restarts at that level.
  MemoryProbe();
  void Stop();

  // Highest level above the start.
  std::size_t PeakExtra() const { return m_peak; }
  // Level at Stop() above the start: what the measured call left allocated.
  std::size_t Retained() const { return m_retained; }
  std::size_t Allocations() const { return m_allocations; }

private:
  std::size_t m_startBytes;
  std::size_t m_startCount;
  std::size_t m_peak = 0;
  std::size_t m_retained = 0;
  std::size_t m_allocations = 0;
};

}  // namespace stepext_bench
