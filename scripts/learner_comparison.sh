#!/usr/bin/env bash
# The accuracy comparison: installs what is missing, builds the kernels for Octave into build/,
# and runs benchmarks/learner_comparison.m in Octave: the learner's defaults and the class
# metrics against the Euclidean metric, raw and standardised, and scikit-learn's NCA, by 3-NN
# accuracy over stratified splits of nine small data sets (20 each, from ../shared/data) and of a
# random 10,000 Fashion-MNIST training images (3), with its table written to
# build/learner_comparison/. The full run takes most of an hour. Arguments go to the function
# as Octave expressions of its options, for example:
#   scripts/learner_comparison.sh "'quick', true"             # wine and iris, 2 splits: seconds
#   scripts/learner_comparison.sh "'fashion', false"          # the nine small data sets alone
#   scripts/learner_comparison.sh "'sets', {'wine'}, 'splits', 5, 'fashion', false"
# See docs/learner_comparison.md.
set -euo pipefail
cd "$(dirname "$0")/.."

arguments="${1:-}"
groups=(comparison)
# Fashion-MNIST is needed unless the run leaves it out.
if ! [[ "$arguments" =~ \'quick\'[[:space:]]*,[[:space:]]*true ||
  "$arguments" =~ \'fashion\'[[:space:]]*,[[:space:]]*false ||
  "$arguments" =~ \'from\' ]]; then
  groups+=(fashion)
fi
# (The peer runs in Debian's Python with Debian's scikit-learn.)
scripts/install_dependencies.sh "${groups[@]}"
cmake -S . -B build
cmake --build build -j "$(nproc)" --target octave_toolbox
mkdir -p build/learner_comparison
# Every fit on one core, Octave's and the peer's alike.
export OPENBLAS_NUM_THREADS=1 OMP_NUM_THREADS=1
# The allocator setting of scripts/fashion_demo.sh: Octave keeps its large arrays for reuse
# instead of paying their pages again (see learn_metric's help).
export GLIBC_TUNABLES="${GLIBC_TUNABLES:+$GLIBC_TUNABLES:}glibc.malloc.mmap_threshold=1073741824:glibc.malloc.trim_threshold=4294967296"
octave-cli --no-init-file --no-history --quiet --eval \
  "addpath(fullfile(pwd, 'build', 'octave'), fullfile(pwd, 'examples'), fullfile(pwd, 'benchmarks')); learner_comparison(${arguments});"
