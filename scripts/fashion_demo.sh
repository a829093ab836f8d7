#!/usr/bin/env bash
# The large case: installs what is missing (the data set and Octave's parallel package among it),
# builds the kernels for Octave into build/octave/, and runs examples/fashion_demo.m in Octave: a
# metric learned from the 60,000 Fashion-MNIST training images (Debian package
# dataset-fashion-mnist), tested on its 10,000 test images, with its pictures written to
# build/fashion_demo/. It takes minutes. An argument goes to the demo as
# Octave name-value pairs of its options, for example:
#   scripts/fashion_demo.sh "'n', 10000"       # a random 10,000 of the training images
#   scripts/fashion_demo.sh "'workers', 4"     # four worker processes (octave-parallel)
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install_dependencies.sh fashion parallel
cmake -S . -B build
cmake --build build -j "$(nproc)" --target octave_toolbox
mkdir -p build/fashion_demo
# The learner's matrices are small (50 x 50): one BLAS thread serves them faster than many.
export OPENBLAS_NUM_THREADS=1
# Octave makes a fresh array for every intermediate result. The C library gives arrays of more
# than a few MB from fresh pages of the system (mmap) and returns them when they are freed, so
# every such result of the learner (hundreds of MB each on all 60,000 images) is paid again in
# page faults: kept in the process instead, they are reused, and the code around the kernels
# runs much faster. (GNU C library; another one ignores the variable.)
export GLIBC_TUNABLES="${GLIBC_TUNABLES:+$GLIBC_TUNABLES:}glibc.malloc.mmap_threshold=1073741824:glibc.malloc.trim_threshold=4294967296"
octave-cli --no-init-file --no-history --quiet --eval \
  "addpath(fullfile(pwd, 'build', 'octave'), fullfile(pwd, 'examples')); fashion_demo(fullfile(pwd, 'build', 'fashion_demo')${1:+, $1});"
