#!/usr/bin/env bash
# Installs what is missing, builds every kernel into build/, and runs the example: leave-one-out
# nearest-neighbour classification of the iris flowers in Octave with pair_sqnorms.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install_dependencies.sh
cmake -S . -B build
cmake --build build -j "$(nproc)"
octave-cli --no-init-file --no-history --quiet --eval \
  "addpath(fullfile(pwd, 'build', 'octave')); run('examples/iris_nearest_neighbour.m')"
