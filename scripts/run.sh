#!/usr/bin/env bash
# Builds the project and runs its main job: the extdata tool showing a bundled example content.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build/plain -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSTEPEXT_BUILD_TOOLS=ON
cmake --build build/plain -j "$(nproc)"
build/plain/tools/extdata show examples/contents/solid-part.content.json
