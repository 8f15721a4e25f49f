#!/usr/bin/env bash
# Line and branch coverage of src/ by the test suite: builds everything with gcov instrumentation
# in build/coverage, runs the tests and reports with gcovr. A report, not a gate: a failing test
# is named but the report is still written, and scripts/test.sh does not run this.
#
# Branches are counted twice: every branch gcov sees, and the same without the edges the
# compiler adds for exceptions thrown by called functions (gcovr --exclude-throw-branches),
# most of which only a failed allocation at that very call could take. The per-file tables
# list the lines holding a branch not taken. Reports also go to build/coverage/coverage/ (text, JSON summary, HTML). JOBS=N
# sets the parallel jobs (default: the number of processors).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh gcovr

jobs=${JOBS:-$(nproc)}
build=build/coverage
out=$build/coverage

# -O0 keeps one branch per source condition; atomic counters, since a test runs many threads.
flags="--coverage -O0 -fprofile-update=atomic"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS=--coverage -DCMAKE_SHARED_LINKER_FLAGS=--coverage \
  -DSTEPEXT_BUILD_BENCHMARKS=OFF
cmake --build "$build" -j "$jobs"
find "$build" -name '*.gcda' -delete

if ! ctest --test-dir "$build" -j "$jobs" --output-on-failure > "$build/ctest.log" 2>&1; then
  grep -E '^\s*[0-9]+ - ' "$build/ctest.log" >&2 || true
  echo "coverage: some tests failed (see $build/ctest.log); the figures cover what ran" >&2
fi

mkdir -p "$out"
# The shared library's own objects only: a test that links src/ again as objects of its own
# would add a second, differently built copy of the same lines.
common=(--root . --filter 'src/' --gcov-executable gcov
  "$build/src/CMakeFiles/vkr_step_extension_data.dir")

echo "== lines of src/"
gcovr "${common[@]}" --txt "$out/lines.txt" --json-summary-pretty --json-summary "$out/summary.json" \
  --html-details "$out/index.html"
cat "$out/lines.txt"

echo "== branches of src/, every branch gcov counts"
gcovr "${common[@]}" --branches --txt "$out/branches-all.txt"
cat "$out/branches-all.txt"

echo "== branches of src/, without the compiler's exception edges"
gcovr "${common[@]}" --branches --exclude-throw-branches --txt "$out/branches.txt"
cat "$out/branches.txt"
