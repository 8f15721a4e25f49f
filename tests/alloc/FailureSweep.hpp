#pragma once
// Runs a piece of code with one of its allocations failing, and sweeps that over every
// allocation it makes.

#include <gtest/gtest.h>

#include <boost/archive/archive_exception.hpp>
#include <cstddef>
#include <cstdio>
#include <limits>
#include <new>

#include "AllocationHook.hpp"

namespace stepext_alloc_test {

struct Outcome {
  bool fired = false;  // the n-th allocation happened and failed
  bool threw = false;  // body left with std::bad_alloc or an archive's stream error
  // What it threw, kept without allocating, so that the outcome itself counts as no leak.
  char error[128] = "";
};

// Runs body with the n-th allocation from now failing. Running out of memory surfaces as
// std::bad_alloc, or as an archive's stream error when a stream swallowed it; anything else
// escapes and fails the test.
template <class Body>
Outcome RunFailing(std::size_t n, Body&& body) {
  Outcome outcome;
  {
    const stepext_alloc::FailureInjection injection(n);
    try {
      body();
    } catch (const std::bad_alloc&) {
      outcome.threw = true;
      std::snprintf(outcome.error, sizeof outcome.error, "%s", "std::bad_alloc");
    } catch (const boost::archive::archive_exception& error) {
      using boost::archive::archive_exception;
      if (error.code != archive_exception::input_stream_error &&
          error.code != archive_exception::output_stream_error) {
        throw;
      }
      outcome.threw = true;
      std::snprintf(outcome.error, sizeof outcome.error, "%s", error.what());
    }
    outcome.fired = injection.Fired();
  }
  return outcome;
}

// Failed checks of the running test; one sweep stops at its first faulty n, without hiding the
// sweeps that follow.
inline int FailuresSoFar() {
  const ::testing::TestResult* result =
      ::testing::UnitTest::GetInstance()->current_test_info()->result();
  int failures = 0;
  for (int i = 0; i < result->total_part_count(); ++i) {
    if (result->GetTestPartResult(i).failed()) ++failures;
  }
  return failures;
}

// Calls attempt(n) for n = 1, 2, ... until its operation completes without reaching its n-th
// allocation; attempt returns the outcome. Each attempt must free all it allocated. A first run
// without failures lets one-time allocations (locale caches and the like) happen beforehand.
template <class Attempt>
void Sweep(Attempt attempt) {
  attempt(std::numeric_limits<std::size_t>::max());
  const int partsBefore = FailuresSoFar();
  for (std::size_t n = 1;; ++n) {
    const std::size_t before = stepext_alloc::LiveBlocks();
    const Outcome outcome = attempt(n);
    EXPECT_EQ(stepext_alloc::LiveBlocks(), before) << "blocks leaked";
    EXPECT_TRUE(!outcome.threw || outcome.fired)
        << "failed without an injected failure: " << outcome.error;
    if (FailuresSoFar() != partsBefore) {
      ADD_FAILURE() << "the faults above came with allocation " << n << " failing";
      return;
    }
    if (!outcome.fired) return;
  }
}

}  // namespace stepext_alloc_test
