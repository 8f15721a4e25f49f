#pragma once
// The test binary's own global operator new and delete (every form: plain, array, nothrow,
// aligned), built on malloc and free so that they behave the same with and without the
// sanitizers. They count the blocks and bytes live and the peak of the bytes, and can be told to
// fail one call: the n-th call of operator new after arming throws std::bad_alloc (the nothrow
// forms return null), all later calls succeed again.

#include <cstddef>

namespace stepext_alloc {

// Blocks and bytes (as malloc reports their usable size) currently allocated through new.
std::size_t LiveBlocks();
std::size_t LiveBytes();

// Peak of the bytes live since the probe was made, above the level at that time.
class PeakProbe {
public:
  PeakProbe();
  std::size_t PeakAbove() const;

private:
  std::size_t m_start;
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
