#!/usr/bin/env bash
# The scale case: installs what is missing (the data set and Octave's parallel package among
# it), builds the kernels for Octave into build/octave/, and runs examples/fashion_shifted_demo.m
# in Octave: the 60,000 Fashion-MNIST training images and their shifts by one pixel in eight
# directions (540,000 images), the Euclidean metric and the learner's defaults on them, tested
# on the 10,000 test images. In one process it takes about ten minutes; an argument goes to the
# demo as Octave name-value pairs of its options, for example:
#   scripts/fashion_shifted.sh "'workers', 8"    # eight worker processes (octave-parallel)
#   scripts/fashion_shifted.sh "'n', 6000"       # 6,000 of the images and their shifts
# Over the servers of a cluster, see docs/fashion.md.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install_dependencies.sh fashion parallel
cmake -S . -B build
cmake --build build -j "$(nproc)" --target octave_toolbox
# The learner's matrices are small: one BLAS thread serves them faster than many.
export OPENBLAS_NUM_THREADS=1
octave-cli --no-init-file --no-history --quiet --eval \
  "addpath(fullfile(pwd, 'build', 'octave'), fullfile(pwd, 'examples')); fashion_shifted_demo(${1:-});"
