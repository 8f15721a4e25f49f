#pragma once
// A replacement of the global operator new and delete (every form: plain, array, nothrow,
// aligned), for the allocation tests and the benchmarks. Any binary that links this library
// allocates through it. Blocks come from malloc and go back to free, so that the hook behaves the
// same with and without the sanitizers. It counts the blocks and bytes live (bytes as malloc
// reports their usable size), the peak of the bytes and the calls that returned a block, and
// can be told to fail one call: the n-th call of operator new after arming throws
// std::bad_alloc (the nothrow forms return null), and all later calls succeed again.
//
// The counters are plain integers: the binaries that link the hook allocate on one thread.

#include <cstddef>

namespace stepext_alloc {

// Blocks and bytes currently allocated through new.
std::size_t LiveBlocks();
std::size_t LiveBytes();
// Calls of operator new that returned a block, since the program started.
std::size_t Allocations();

// What was allocated since the probe was made. Making a probe restarts the peak at the current
// level, so probes are not nested.
class PeakProbe {
public:
  PeakProbe();
  // Highest level of the live bytes above the level at the start.
  std::size_t PeakAbove() const;
  // Live bytes now above the level at the start; 0 when fewer are live.
  std::size_t LiveAbove() const;
  // Calls of operator new that returned a block since the start.
  std::size_t AllocationsSince() const;

private:
  std::size_t m_startBytes;
  std::size_t m_startAllocations;
};

// Makes the n-th call of operator new from now on fail, for the lifetime of the object.
class FailureInjection {
public:
  explicit FailureInjection(std::size_t n);
  ~FailureInjection();
  FailureInjection(const FailureInjection&) = delete;
  FailureInjection& operator=(const FailureInjection&) = delete;

  // Whether the n-th call happened, i.e. a failure was injected.
  bool Fired() const;
};

}  // namespace stepext_alloc
