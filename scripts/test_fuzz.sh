#!/usr/bin/env bash
# Fuzzing stage: builds the fuzz build (clang, libFuzzer coverage, AddressSanitizer and
# UndefinedBehaviorSanitizer in every deliverable and core) and runs every fuzzer for a fixed
# time per kernel, all kernels side by side ($(nproc) at a time), each from a copy of its
# committed corpus (fuzz/corpus/<fuzzer>/<kernel>, never written here) with fuzz/kernels.dict.
# A finding fails the stage, and the input that made it is printed as the Octave call that
# reproduces it.
#
#   scripts/test_fuzz.sh [build folder]          default: build-fuzz in the project
#   KERNELS_FUZZ_SECONDS=N scripts/test_fuzz.sh  seconds per fuzzer and kernel (default 10)
set -euo pipefail
cd "$(dirname "$0")/.."
project=$(pwd)
build=$(realpath -m "${1:-build-fuzz}")
seconds=${KERNELS_FUZZ_SECONDS:-10}
jobs=$(nproc)

scripts/install_dependencies.sh tests
for tool in clang clang++; do
  if ! command -v "$tool" > /dev/null; then
    echo "The fuzz build needs $tool: apt-get install clang libclang-rt-dev" >&2
    exit 1
  fi
done

echo "== Fuzz build (clang, libFuzzer, ASan, UBSan) in $build"
mkdir -p "$build"
cmake -S . -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DKERNELS_FUZZ=ON -DKERNELS_OCTAVE=OFF -DKERNELS_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  > "$build/configure.log" 2>&1 || { cat "$build/configure.log"; exit 1; }
cmake --build "$build" -j "$jobs" --target fuzzers

# One fuzzer on one kernel, in its own folder of the build: corpus copy, log, findings.
run_one() {
  local fuzzer=$1 kernel=$2
  local program=$build/fuzz/$fuzzer/$kernel
  local work=$build/fuzz-run/$fuzzer/$kernel
  rm -rf "$work"
  mkdir -p "$work/corpus"
  if [ -d "$project/fuzz/corpus/$fuzzer/$kernel" ]; then
    cp -r "$project/fuzz/corpus/$fuzzer/$kernel/." "$work/corpus/"
  fi
  if "$program" -max_total_time="$seconds" -timeout=30 -dict="$project/fuzz/kernels.dict" \
    -artifact_prefix="$work/" -print_final_stats=1 "$work/corpus" > "$work/log" 2>&1; then
    local runs
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log")
    echo "ok      $fuzzer $kernel: ${runs:-?} calls in ${seconds} s"
    return 0
  fi
  echo "FINDING $fuzzer $kernel"
  tail -n 40 "$work/log"
  local finding
  for finding in "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-* \
    "$work"/slow-unit-*; do
    if [ -f "$finding" ]; then
      echo "-- input $finding, as an Octave call:"
      "$program" -timeout=30 "$finding" 2>&1 | grep -E '^(Octave call|Core call)' | head -n 1 || true
    fi
  done
  return 1
}
export -f run_one
export build project seconds

pairs=()
for fuzzer in gateway differential; do
  [ -d "$build/fuzz/$fuzzer" ] || continue
  for program in "$build/fuzz/$fuzzer"/*; do
    pairs+=("$fuzzer $(basename "$program")")
  done
done

echo "== ${#pairs[@]} fuzz runs of $seconds s each, $jobs at a time"
start=$SECONDS
mkdir -p "$build/fuzz-run"
printf '%s\n' "${pairs[@]}" | xargs -P "$jobs" -L 1 bash -c 'run_one "$0" "$1"' \
  | tee "$build/fuzz-run/summary" || true
echo "== Fuzzing took $((SECONDS - start)) s"
passed=$(grep -c '^ok ' "$build/fuzz-run/summary" || true)
failed=$((${#pairs[@]} - passed))
echo "fuzz: $passed passed, $failed failed"
if [ "$failed" -ne 0 ]; then
  echo "Fuzzing found a fault (above: the fuzzer's report and the Octave call)." >&2
  exit 1
fi
