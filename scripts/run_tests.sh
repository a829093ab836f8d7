#!/usr/bin/env bash
# Runs every test: installs what is missing, then
#   1. builds every deliverable for Octave and for the in-process test host (warnings as errors)
#      and runs the three test layers (C++ cores, gateways through the test host, Octave) with
#      the export and format checks;
#   2. builds the test host, its deliverables and the C++ tests again under AddressSanitizer,
#      UndefinedBehaviorSanitizer and LeakSanitizer and runs them.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install_dependencies.sh
jobs=$(nproc)

echo "== Release build, all test layers"
cmake -S . -B build -DKERNELS_WERROR=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

echo "== Sanitizer build: C++ tests under ASan, UBSan and LSan"
cmake -S . -B build-sanitize -DKERNELS_SANITIZE=ON -DKERNELS_OCTAVE=OFF -DKERNELS_WERROR=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build-sanitize -j "$jobs"
# allocator_may_return_null: the tests ask for impossible allocations and expect a clean error.
ASAN_OPTIONS=allocator_may_return_null=1:detect_leaks=1:strict_string_checks=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-sanitize --output-on-failure -j "$jobs"
