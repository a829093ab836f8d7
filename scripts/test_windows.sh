#!/usr/bin/env bash
# The Windows stage: cross-builds the kernels for Windows x64 (.mexw64, in build-win64/) and
# Windows x86 (.mexw32, in build-win32/) with the mingw-w64 compilers, warnings as errors, and
# runs each build's tests under Wine through ctest: the C++ tests of the cores and their code
# paths, the gateway and robustness tests through the test host, the export, import and
# machine-code checks of every deliverable, and the comparison of every result and error of the
# same generated calls with a Linux build of the test host, bit for bit.
#   scripts/test_windows.sh [LINUX_BUILD]
# LINUX_BUILD is a Linux build folder with the test host, such as the build/ of
# scripts/run_tests.sh (the default); when it does not exist, the script makes one of the test
# host and the kernels alone in build-linux-test-host/. JOBS sets the parallel jobs (nproc).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install_dependencies.sh tests windows
jobs=${JOBS:-$(nproc)}

linux_build=$(scripts/comparison_build.sh "$jobs" "$@")

for target in win64:x64 win32:x86; do
  folder=build-${target%%:*}
  echo "== Windows ${target#*:} build in $folder, tests under Wine"
  cmake -S . -B "$folder" -DCMAKE_TOOLCHAIN_FILE=cmake/windows-${target#*:}.cmake \
    -DKERNELS_WERROR=ON -DKERNELS_LINUX_BUILD="$linux_build"
  cmake --build "$folder" -j "$jobs"
  # One Wine server for the whole test run: made persistent once the prefix exists, so that no
  # test starts while the server of the previous one is on its way out, and stopped after the
  # last test (or when the script stops early). Wine's own system processes, which live as long
  # as the server, start here, outside the tests: started by a test, they would hold its output
  # pipe open, and ctest would wait for them until its time-out.
  loader=$(sed -n 's/^KERNELS_WINE:FILEPATH=//p' "$folder/CMakeCache.txt")
  export WINEPREFIX=$PWD/$folder/wine
  tests/wine_run.sh "$loader" "$WINEPREFIX" ""
  wineserver -p
  trap 'wineserver -k || true' EXIT
  tests/wine_run.sh "$loader" "$WINEPREFIX" "" wineboot </dev/null >/dev/null 2>&1
  ctest --test-dir "$folder" --output-on-failure -j "$jobs"
  wineserver -k
  wineserver -w
  trap - EXIT
  unset WINEPREFIX
done
