#!/usr/bin/env bash
# The Linux build whose test host a cross build's records are compared with, bit for bit (the
# Windows and arm64 stages): builds its same_bits and prints its absolute path.
#   scripts/comparison_build.sh JOBS [LINUX_BUILD]
# LINUX_BUILD is a Linux build folder with the test host, such as the build/ of
# scripts/run_tests.sh (the default); when it does not exist, one of the test host and the
# kernels alone is made in build-linux-test-host/. Its build output goes to standard error.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$1
shift
linux_build=${1:-build}
if [ ! -f "$linux_build/CMakeCache.txt" ]; then
  if [ $# -eq 0 ]; then
    linux_build=build-linux-test-host
  fi
  if [ ! -f "$linux_build/CMakeCache.txt" ]; then
    echo "== Linux build of the test host, for the comparison: $linux_build" >&2
    cmake -S . -B "$linux_build" -DKERNELS_OCTAVE=OFF -DKERNELS_WERROR=ON >&2
  fi
fi
cmake --build "$linux_build" --target same_bits -j "$jobs" >&2
cd "$linux_build" && pwd
