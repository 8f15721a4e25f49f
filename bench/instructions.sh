#!/usr/bin/env bash
# Counts the instructions that Save and Load execute in each benchmark binary, with callgrind,
# and prints their ratio. Unlike times, the counts do not depend on what else the machine is
# doing, so they show small differences that a shared machine hides.
#
# Usage: bench/instructions.sh BUILD_DIR [N]     (N defaults to 1000)
#
# Only the measured call is counted (callgrind's --toggle-collect on it): Init and
# AsExtensionDataContent in the library binary, the archive functions in the baseline binary.
# Both binaries make the same calls (the start-up check, one measured call, one iteration).
set -euo pipefail

build=${1:?usage: bench/instructions.sh BUILD_DIR [N]}
n=${2:-1000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

count() {  # binary toggle filter
  valgrind --tool=callgrind --callgrind-out-file="$work/out" --collect-atstart=no \
    "--toggle-collect=$2" "$build/bench/$1" "--benchmark_filter=^$3$" \
    --benchmark_min_time=0.01 2>&1 >/dev/null | sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}

library_save='VKR::STEPExtensionData::BaseExtensionData::AsExtensionDataContent(*'
library_load='VKR::STEPExtensionData::BaseExtensionData::Init(*'
baseline_save='std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> > stepext_bench::(anonymous namespace)::SaveText<*'
baseline_load='void stepext_bench::(anonymous namespace)::LoadText<*'

printf '| benchmark | library | baseline | ratio |\n|---|---:|---:|---:|\n'
for name in ValidationSave ValidationLoad UdaSave UdaLoad; do
  case $name in
    *Save) lib=$library_save base=$baseline_save ;;
    *Load) lib=$library_load base=$baseline_load ;;
  esac
  a=$(count bench_library "$lib" "$name/$n")
  b=$(count bench_baseline "$base" "$name/$n")
  printf '| %s/%s | %s | %s | %s |\n' "$name" "$n" "$a" "$b" \
    "$(python3 -c "print('%.3f' % ($a / $b))")"
done
