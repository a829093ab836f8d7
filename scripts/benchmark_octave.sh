#!/usr/bin/env bash
# Times every kernel in Octave beside the plain Octave way of doing the same job and prints the
# table (benchmarks/octave/benchmark_kernels.m). Usage:
#   scripts/benchmark_octave.sh [build folder, default build] [repeats, default 5]
# Installs what is missing, builds the Octave functions into <build folder>/octave with CMake if
# they are not up to date, and runs Octave pinned to one core (the last one this shell may use,
# or BENCHMARK_CPU) with BLAS on one thread, so that the kernels and the BLAS forms each get the
# same single core.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
repeats="${2:-5}"

scripts/install_dependencies.sh demo
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build"
fi
mapfile -t targets < <(awk -f scripts/catalog.awk -v want=names -v platform=linux kernels.list \
  | sed 's/$/_octave/')
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}" kernels_help

pin=()
if command -v taskset >/dev/null; then
  allowed="$(sed -n 's/^Cpus_allowed_list:[[:space:]]*//p' /proc/self/status)"
  pin=(taskset -c "${BENCHMARK_CPU:-${allowed##*[-,]}}")
fi
octave_folder="$(cd "$build/octave" && pwd)"
OPENBLAS_NUM_THREADS=1 OMP_NUM_THREADS=1 "${pin[@]}" octave-cli --no-init-file --no-history --quiet \
  --eval "addpath('$octave_folder'); addpath(fullfile(pwd, 'benchmarks', 'octave')); benchmark_kernels($repeats)"
