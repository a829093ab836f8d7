#!/usr/bin/env bash
# Runs every command that README.md and docs/*.md show, as a user would, and fails on the first
# that fails or does not print what it should: the shell blocks (```sh) and the Octave blocks
# (```matlab) of every page. Each documented command (its first line, its comment left out) is
# looked up in the table below, which says how CI runs it:
#   run                   as written
#   run: COMMAND          on a small subset: COMMAND instead (a long demo on fewer images)
#   stage: WHAT           a stage of scripts/run_tests.sh runs it already (WHAT says which)
# followed, for the runs, by " | TEXT": words its output must hold. A documented command missing
# from the table fails the check, so that no command reaches the pages without running here.
# Octave blocks run whole, in octave-cli from the project folder, with build/octave and
# examples/ on the path (/path/to/project read as this folder), unless the table names their
# first line.
#
#   tests/documented_commands.sh [build folder, default build]
set -euo pipefail
cd "$(dirname "$0")/.."
project=$(pwd)
build=${1:-build}

declare -A how=(
  ["scripts/wine_demo.sh"]="run | Held-out 3-nearest-neighbour accuracy over the 10 splits"
  ["scripts/run_tests.sh"]="stage: it is CI's own command (.ci/run)"
  ["scripts/test_arm64.sh"]="stage: Linux arm64 under qemu-user"
  ["scripts/test_windows.sh"]="stage: Windows x64 and x86 under Wine"
  ["scripts/benchmark_octave.sh [build folder] [repeats]"]="run: scripts/benchmark_octave.sh $build 1 | Octave / kernel"
  ["cmake -S . -B build-bench -DKERNELS_BENCHMARKS=ON -DCMAKE_BUILD_TYPE=Release"]="stage: the release build, configured with KERNELS_BENCHMARKS"
  ["cmake --build build-bench -j4"]="stage: the release build builds the benchmark programs"
  ["for b in assembly distance hinge selection; do"]="run: for b in assembly distance hinge selection; do $build/benchmarks/\${b}_benchmark --benchmark_min_time=0.001 --benchmark_out=$build/docs-bench/\$b.json --benchmark_out_format=json; done | Benchmark"
  ["benchmarks/paths_table.py assembly.json distance.json hinge.json selection.json"]="run: cd $build/docs-bench && $project/benchmarks/paths_table.py assembly.json distance.json hinge.json selection.json | reference"
  ["OPENBLAS_NUM_THREADS=1 taskset -c 3 build-bench/benchmarks/gateway_benchmark \\"]="run: OPENBLAS_NUM_THREADS=1 $build/benchmarks/gateway_benchmark --benchmark_min_time=0.001 | Benchmark"
  ["OPENBLAS_NUM_THREADS=1 OMP_NUM_THREADS=1 taskset -c 14 octave-cli --no-init-file --no-history \\"]="run: OPENBLAS_NUM_THREADS=1 octave-cli --no-init-file --no-history --quiet --eval \"addpath(fullfile(pwd, '$build', 'octave'), fullfile(pwd, 'examples'), fullfile(pwd, 'benchmarks', 'octave')); search_benchmark(2000)\" | Same candidates, same order: yes"
  ["cmake -S . -B build && cmake --build build"]="stage: the release build"
  ["cmake -S . -B build-fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \\"]="stage: Fuzzing (scripts/test_fuzz.sh, the same configuration)"
  ["mkdir -p ~/fuzz/k_lowest && cp fuzz/corpus/gateway/k_lowest/* ~/fuzz/k_lowest/"]="run: mkdir -p $build/docs-fuzz/k_lowest && cp fuzz/corpus/gateway/k_lowest/* $build/docs-fuzz/k_lowest/ && echo copied | copied"
  ["build-fuzz/fuzz/gateway/k_lowest -dict=fuzz/kernels.dict -max_total_time=3600 ~/fuzz/k_lowest"]="run: build-fuzz/fuzz/gateway/k_lowest -dict=fuzz/kernels.dict -max_total_time=3 $build/docs-fuzz/k_lowest 2>&1 | Done"
  ["scripts/fashion_demo.sh"]="run: scripts/fashion_demo.sh \"'n', 2000\" | Test 3-nearest-neighbour accuracy"
  ["scripts/fashion_demo.sh \"'n', 10000\""]="stage: the run of scripts/fashion_demo.sh on 2,000 images above"
  ["scripts/fashion_demo.sh \"'workers', 4\""]="run: scripts/fashion_demo.sh \"'n', 2000, 'workers', 2\" | Test 3-nearest-neighbour accuracy"
  ["scripts/fashion_shifted.sh"]="run: scripts/fashion_shifted.sh \"'n', 300\" | Learned on all"
  ["scripts/fashion_shifted.sh \"'workers', 8\""]="run: scripts/fashion_shifted.sh \"'n', 300, 'workers', 2\" | Learned on all"
  ["scripts/fashion_shifted.sh \"'n', 6000\""]="stage: the run of scripts/fashion_shifted.sh on 300 images above"
  ["KERNELS_SHIFTED_SERVERS=\"1 2 4 8\" \\"]="run: KERNELS_SHIFTED_N=300 KERNELS_SHIFTED_SERVERS=\"1 2\" KERNELS_CLUSTER_RUN=$project/benchmarks/octave/shifted_demo_cluster.m KERNELS_CLUSTER_TIMEOUT=900 tests/cluster/run_cluster_test.sh $build 2 | speed-up of the learning"
  ["OPENBLAS_NUM_THREADS=1 KERNELS_BENCH_N=60000 \\"]="run: OPENBLAS_NUM_THREADS=1 KERNELS_BENCH_N=1000 KERNELS_CLUSTER_RUN=$project/benchmarks/octave/cluster_speedup.m KERNELS_CLUSTER_TIMEOUT=900 tests/cluster/run_cluster_test.sh $build 4 | same bits"
  ["scripts/learner_comparison.sh"]="run: scripts/learner_comparison.sh \"'quick', true\" | defaults - NCA"
  ["scripts/learner_comparison.sh \"'quick', true\""]="stage: the run of scripts/learner_comparison.sh above"
  ["scripts/learner_comparison.sh \"'fashion', false\""]="run: scripts/learner_comparison.sh \"'sets', {'iris'}, 'splits', 2, 'fashion', false, 'table', 'build/learner_comparison/iris.md'\" | defaults - NCA"
  ["scripts/learner_comparison.sh \"'from', {'build/learner_comparison/table.mat'}\""]="run | Written"
  ["scripts/learner_comparison.sh \"'fashion', false, 'table', 'build/learner_comparison/small.md'\""]="run: scripts/learner_comparison.sh \"'sets', {'iris'}, 'splits', 2, 'fashion', false, 'table', 'build/learner_comparison/small.md'\" | defaults - NCA"
  ["scripts/learner_comparison.sh \"'sets', {}, 'table', 'build/learner_comparison/fashion.md'\""]="run: scripts/learner_comparison.sh \"'sets', {}, 'fashion_n', 600, 'fashion_splits', 1, 'table', 'build/learner_comparison/fashion.md'\" | defaults - NCA"
  ["scripts/learner_comparison.sh \"'from', {'build/learner_comparison/small.mat', 'build/learner_comparison/fashion.mat'}\""]="run | Written"
  ["scripts/learner_comparison.sh \"'from', {'docs/learner_comparison/baseline.mat'}, 'table', 'build/learner_comparison/baseline.md'\""]="run | Written"
  ["scripts/learner_comparison.sh \"'from', {'docs/learner_comparison/current.mat'}, 'table', 'build/learner_comparison/current.md'\""]="run | Written"
  ["pkg install build/package/metric_kernels-0.1.0.tar.gz"]="stage: Octave package (scripts/test_package.sh installs, loads, asks for help and uninstalls)"
  ["addpath toolbox"]="stage: the release build's test of build_kernels (toolbox.build_kernels)"
)

# The documented commands: file, kind (sh or matlab), and the command or block, one per line
# of the output with its lines joined by \n; shell lines continued with a backslash and
# for ... done loops kept together.
commands() {
  for page in README.md docs/*.md; do
    awk -v page="$page" '
      function flush() { if (unit != "") print page "\t" kind "\t" unit; unit = "" }
      /^```/ {
        if (inside) { flush(); inside = 0 } else { inside = 1; kind = substr($0, 4) }
        next
      }
      inside && kind == "sh" {
        line = $0
        if (unit == "" && line ~ /^[[:space:]]*$/) next
        unit = unit == "" ? line : unit "\\n" line
        if (line ~ /^for / ) looping = 1
        if (looping) { if (line ~ /^done/) { looping = 0; flush() } ; next }
        if (line !~ /\\$/) flush()
        next
      }
      inside && kind == "matlab" { unit = unit == "" ? $0 : unit "\\n" $0 }
    ' "$page"
  done
}

first_line() {
  local line=${1%%\\n*}
  line=${line%%#*}
  line=${line%%%*}
  line="${line%"${line##*[![:space:]]}"}"
  echo "$line"
}

failed=0
ran=0
run_one() {
  local page=$1 command=$2 expected=$3
  local log
  log=$(mktemp)
  echo "-- $page: $command"
  if ! (cd "$project" && bash -c "set -o pipefail; $command") > "$log" 2>&1; then
    echo "FAILED ($page): $command" >&2
    tail -n 30 "$log" >&2
    failed=$((failed + 1))
  elif [ -n "$expected" ] && ! grep -qF -- "$expected" "$log"; then
    echo "FAILED ($page): $command printed no '$expected'" >&2
    tail -n 30 "$log" >&2
    failed=$((failed + 1))
  fi
  ran=$((ran + 1))
  rm -f "$log"
}

mkdir -p "$build/docs-bench" "$build/docs-fuzz"
while IFS=$'\t' read -r page kind unit; do
  key=$(first_line "$unit")
  if [ -n "${how[$key]+set}" ]; then
    entry=${how[$key]}
  elif [ "$kind" = matlab ]; then
    entry="octave"
  else
    echo "FAILED ($page): the documented command '$key' is not in tests/documented_commands.sh" >&2
    failed=$((failed + 1))
    continue
  fi
  case "$entry" in
    stage:*)
      echo "-- $page: $key (${entry#stage: })"
      ;;
    octave)
      block=$(printf '%b' "$unit" | sed "s|/path/to/project|$project|g")
      printf '%s\n' "$block" > "$build/docs-block.m"
      run_one "$page" "octave-cli --no-init-file --no-history --quiet --eval \"addpath('$project/$build/octave', '$project/examples'); source('$build/docs-block.m');\"" "" ;;
    run*)
      expected=""
      if [[ "$entry" == *" | "* ]]; then
        expected=${entry##* | }
        entry=${entry% | *}
      fi
      command=$(printf '%b' "$unit")
      if [[ "$entry" == "run: "* ]]; then
        command=${entry#run: }
      fi
      run_one "$page" "$command" "$expected"
      ;;
  esac
done < <(commands)
echo "$((ran - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]
