#!/usr/bin/env bash
# Installs what is missing, builds the suite and runs every test: once in a
# plain build (build-test/, unoptimised so that it builds fast; the optimised
# build for running the programs and the benchmarks is scripts/run.sh's build/)
# and once under AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/,
# with clang when present, which also builds the fuzz targets). Any failure or
# sanitizer report fails the run.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash scripts/install-deps.sh

jobs=$(nproc)
# Paths below the checkout are hashed relative to it, so a compiler cache
# serves every clone of the project on this machine.
export CCACHE_BASEDIR="$top"
export QT_QPA_PLATFORM=offscreen
export CTEST_OUTPUT_ON_FAILURE=1

cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g0 >/dev/null
cmake --build build-test -j "$jobs"
ctest --test-dir build-test -j "$jobs" --timeout 300 --output-on-failure

san_cxx=()
if command -v clang++ >/dev/null 2>&1; then
  san_cxx=(-DCMAKE_CXX_COMPILER=clang++)
fi
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORVANE_SANITIZE=ON \
  -DORVANE_BUILD_BENCH=OFF "${san_cxx[@]}" >/dev/null
cmake --build build-asan -j "$jobs"
export ASAN_OPTIONS=abort_on_error=1:detect_leaks=0:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-asan -j "$jobs" --timeout 600 --output-on-failure
