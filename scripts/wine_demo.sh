#!/usr/bin/env bash
# The demo: installs what is missing, builds the kernels for Octave into build/octave/ (not the
# tests), and runs the examples in
# Octave: a metric learned with the kernels on the wine data over ten splits, before and after,
# with its pictures written to build/wine_demo/ (examples/wine_demo.m), then the larger case, the
# digits, with where its time goes per kernel (examples/digits_demo.m).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install_dependencies.sh demo
cmake -S . -B build
cmake --build build -j "$(nproc)" --target octave_toolbox
mkdir -p build/wine_demo
# The learner's matrices are small (13 x 13, 64 x 64): one BLAS thread serves them faster than
# many, which only wait for each other.
export OPENBLAS_NUM_THREADS=1
octave-cli --no-init-file --no-history --quiet --eval \
  "addpath(fullfile(pwd, 'build', 'octave'), fullfile(pwd, 'examples')); wine_demo(fullfile(pwd, 'build', 'wine_demo')); disp(' '); digits_demo();"
