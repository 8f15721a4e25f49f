#!/usr/bin/env bash
# Builds the library and its frame tests against Debian's Boost 1.81 without installing it:
# the packages are unpacked into a scratch folder next to the system's Boost 1.74.
set -euo pipefail
cd "$(dirname "$0")/.."
root=${BOOST181_ROOT:-/tmp/boost-1.81}
if [ ! -f "$root/usr/include/boost/version.hpp" ]; then
  mkdir -p "$root/debs"
  (cd "$root/debs" && apt-get download libboost1.81-dev libboost-serialization1.81-dev libboost-serialization1.81.0)
  for deb in "$root"/debs/*.deb; do dpkg -x "$deb" "$root"; done
fi
libdir="$root/usr/lib/x86_64-linux-gnu"
cmake -S . -B build/boost-1.81 -DBoost_DIR="$libdir/cmake/Boost-1.81.0" -DBoost_NO_SYSTEM_PATHS=ON \
  -DSTEPEXT_BUILD_TOOLS=OFF -DSTEPEXT_BUILD_BENCHMARKS=OFF
cmake --build build/boost-1.81 -j "$(nproc)" --target frame_tests hostile_tests
LD_LIBRARY_PATH="$libdir" build/boost-1.81/tests/frame_tests
LD_LIBRARY_PATH="$libdir" build/boost-1.81/tests/hostile/hostile_tests
