#pragma once
// Runs a piece of code with one of its allocations failing, for the allocation-failure sweeps.

#include <boost/archive/archive_exception.hpp>
#include <cstddef>
#include <cstdio>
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

}  // namespace stepext_alloc_test
