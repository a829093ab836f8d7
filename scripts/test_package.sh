#!/usr/bin/env bash
# The Octave package stage: makes the package tarball (scripts/make_package.sh), installs it
# with pkg install into a fresh prefix inside the given build folder (default build-package),
# then in a new octave-cli loads it, checks that every kernel runs as its compiled MEX file and
# prints its help text, calls every kernel, finds the learner's functions (toolbox/learner), and
# runs the Octave tests (tests/octave/*_test.m) against the installed package. Nothing outside the build folder changes: the package prefix,
# Octave's package lists and the temporary files of pkg all lie inside it.
#   scripts/test_package.sh [build folder]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

scripts/install_dependencies.sh demo
build=${1:-build-package}
mkdir -p "$build"
build=$(cd "$build" && pwd)
tarball=$(scripts/make_package.sh "$build")

work=$build/package-test
rm -rf "$work"
mkdir -p "$work/tmp"
export TMPDIR=$work/tmp
# The package prefix and lists, set in each new Octave before pkg does anything.
setup="pkg('prefix', '$work/share', '$work/lib'); pkg('local_list', '$work/octave_packages'); pkg('global_list', '$work/global_packages');"
octave=(octave-cli --no-init-file --no-site-file --no-history --quiet)

echo "== pkg install $(basename "$tarball")"
"${octave[@]}" --eval "$setup pkg('install', '$tarball'); pkg('list');"

first=$(awk -f scripts/catalog.awk -v want=names kernels.list | head -n 1)
echo "== The installed package in a new Octave: pkg describe, help $first"
"${octave[@]}" --eval "$setup pkg('describe', 'metric_kernels'); pkg('load', 'metric_kernels'); help $first"

# The learner's functions (toolbox/learner) are found once the package is loaded.
learner=""
for file in toolbox/learner/*.m; do
  if [ -e "$file" ]; then
    learner+="${learner:+,}$(basename "$file" .m)"
  fi
done
if [ -n "$learner" ]; then
  echo "== The learner's functions after pkg load: $learner"
  "${octave[@]}" --eval "$setup pkg('load', 'metric_kernels'); \
    names = strsplit('$learner', ','); for i = 1:numel(names), \
    assert(exist(names{i}, 'file') == 2, '%s not found after pkg load', names{i}); end"
fi

# The valid call of every kernel, for the hostile-call test: test_host/valid_calls.cpp written
# as valid_calls.m, as the CMake build writes it.
valid_calls=$work/valid_calls
mkdir -p "$valid_calls"
c++ -std=c++17 -O1 -I. tests/octave/valid_calls_script.cpp test_host/valid_calls.cpp \
  -o "$valid_calls/valid_calls_script"
"$valid_calls/valid_calls_script" "$valid_calls/valid_calls.m" \
  "$(awk -f scripts/catalog.awk -v want=names kernels.list | paste -sd' ' -)"

# Each test file in a new Octave of its own, as ctest runs them against the build.
echo "== Tests against the installed package"
failed=0
for file in tests/package/installed_package_test.m tests/octave/*_test.m; do
  if ! "${octave[@]}" --eval "$setup pkg('load', 'metric_kernels'); \
      addpath('$root/examples', '$root/toolbox', '$valid_calls'); \
      [n, m] = test('$root/$file', 'quiet', stdout); \
      printf('%-36s %3d of %3d passed\\n', '$(basename "$file" .m)', n, m); \
      exit(m == 0 || n < m)"; then
    failed=$((failed + 1))
  fi
done
if [ "$failed" -ne 0 ]; then
  echo "Package stage failed: $failed test files" >&2
  exit 1
fi
echo "Package stage passed: $(basename "$tarball") installed, loaded and tested"
