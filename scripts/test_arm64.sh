#!/usr/bin/env bash
# The Linux arm64 stage: cross-builds the kernels for 64-bit Arm Linux (aarch64, in build-arm64/)
# with Debian's g++-aarch64-linux-gnu, warnings as errors, and runs its tests under qemu-user
# (qemu-aarch64) through ctest: the C++ tests of the cores and their code paths (the reference
# and NEON, the baseline path on aarch64), the gateway and robustness tests through the test
# host, the export and machine-code checks of every deliverable (no fused multiply-add), and the
# comparison of every result and error of the same generated calls, the NEON forms', with an
# x86-64 Linux build of the test host, bit for bit (but for the BLAS kernel, whose last bits are
# the BLAS's). Every test program is a process of its own under qemu-user: no server outlives a
# test, so none can go away between two of them. Under emulation nothing is timed.
#   scripts/test_arm64.sh [LINUX_BUILD]
# LINUX_BUILD is an x86-64 Linux build folder with the test host, such as the build/ of
# scripts/run_tests.sh (the default); when it does not exist, the script makes one of the test
# host and the kernels alone in build-linux-test-host/. JOBS sets the parallel jobs (nproc).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install_dependencies.sh tests arm64
jobs=${JOBS:-$(nproc)}

linux_build=$(scripts/comparison_build.sh "$jobs" "$@")

folder=build-arm64
echo "== Linux arm64 build in $folder, tests under qemu-aarch64"
cmake -S . -B "$folder" -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux.cmake -DKERNELS_WERROR=ON \
  -DKERNELS_LINUX_BUILD="$linux_build"
cmake --build "$folder" -j "$jobs"
ctest --test-dir "$folder" --output-on-failure -j "$jobs"
