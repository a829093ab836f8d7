#!/usr/bin/env bash
# Runs every test: installs what is missing, then
#   1. builds every deliverable for Octave and for the in-process test host, and the benchmark
#      programs (warnings as errors), and runs the three test layers (C++ cores and their code
#      paths, gateways through the test host, Octave) with the export, machine-code and format
#      checks;
#   2. builds everything again under AddressSanitizer, UndefinedBehaviorSanitizer and
#      LeakSanitizer and runs the C++ tests, and the Octave tests in octave-cli with the
#      sanitizer runtime preloaded;
#   3. cross-builds the Windows x64 and x86 deliverables and runs their tests under Wine, and
#      the Linux arm64 deliverables and runs their tests under qemu-user, and compares their
#      results with the Linux build of step 1, bit for bit;
#   4. runs the gateway fuzzer and the differential fuzzer for a short fixed time per kernel;
#   5. makes the Octave package, installs it into a prefix inside build-package/ and runs the
#      Octave tests against the installed package;
#   6. runs every command that the README and docs/ show (tests/documented_commands.sh), the
#      demos on a small subset of their data.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install_dependencies.sh all
jobs=$(nproc)
started=$SECONDS
stage() {
  echo
  echo "== [$((SECONDS - started)) s] $*"
}

stage "Release build, all test layers"
cmake -S . -B build -DKERNELS_WERROR=ON -DKERNELS_BENCHMARKS=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

stage "Sanitizer build: C++ and Octave tests under ASan, UBSan and LSan"
cmake -S . -B build-sanitize -DKERNELS_SANITIZE=ON -DKERNELS_OCTAVE=ON -DKERNELS_WERROR=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build-sanitize -j "$jobs"
# allocator_may_return_null: the tests ask for impossible allocations and expect a clean error.
ASAN_OPTIONS=allocator_may_return_null=1:detect_leaks=1:strict_string_checks=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-sanitize --output-on-failure -j "$jobs"

stage "Windows x64 and x86 under Wine"
scripts/test_windows.sh build

stage "Linux arm64 under qemu-user"
scripts/test_arm64.sh build

stage "Fuzzing"
scripts/test_fuzz.sh build-fuzz

stage "Octave package"
scripts/test_package.sh build-package

stage "Every command of the README and docs/, the long ones on a small subset"
tests/documented_commands.sh build

stage "All tests passed"
