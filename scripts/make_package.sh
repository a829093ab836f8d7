#!/usr/bin/env bash
# Makes the Octave package of the kernels, metric_kernels-<version>.tar.gz, in the given folder
# (default build/package), for Octave's pkg:
#   pkg install metric_kernels-<version>.tar.gz
#   pkg load metric_kernels
# It holds DESCRIPTION, COPYING, INDEX (made from toolbox/help/Contents.m), the help texts and
# the learner's functions (toolbox/learner/*.m) in inst/ and their helpers in inst/private/,
# post_install.m (which puts each help text beside its compiled kernel), and in src/ the sources
# of the kernels with kernels.list, flags.list, catalog.awk that reads them and the Makefile
# that builds every kernel listed there with mkoctfile. It prints the tarball's path.
set -euo pipefail
cd "$(dirname "$0")/.."

name=metric_kernels
version=0.1.0
folder=${1:-build/package}
mkdir -p "$folder"
folder=$(cd "$folder" && pwd)

# The kernels of kernels.list, and those Contents.m lists: the same names, or the package would
# document other kernels than it builds.
catalog() { awk -f scripts/catalog.awk "$@"; }
listed=$(catalog -v want=names kernels.list | sort)
# (The learner's entries, toolbox/learner/*.m, are not kernels.)
documented=$(sed -n 's/^%   \([a-z0-9_]*\) *- .*/\1/p' toolbox/help/Contents.m |
  while read -r entry; do [ -e "toolbox/learner/$entry.m" ] || echo "$entry"; done | sort)
if [ "$listed" != "$documented" ]; then
  echo "make_package: toolbox/help/Contents.m and kernels.list name different kernels:" >&2
  diff <(echo "$documented") <(echo "$listed") >&2 || true
  exit 1
fi

stage=$(mktemp -d "$folder/stage.XXXXXX")
trap 'rm -rf "$stage"' EXIT
package=$stage/$name-$version
mkdir -p "$package/inst" "$package/src"

cp toolbox/help/*.m "$package/inst/"
cp toolbox/learner/*.m "$package/inst/"
mkdir -p "$package/inst/private"
cp toolbox/learner/private/*.m "$package/inst/private/"
cp toolbox/package/post_install.m "$package/"
cp toolbox/package/Makefile kernels.list flags.list scripts/catalog.awk "$package/src/"
mkdir -p "$package/src/cmake"
cp cmake/mexfunction.map "$package/src/cmake/"
# The sources: frame/ and every folder kernels.list takes a source from, with their headers
# (the sources include them by paths from the project folder, "frame/gateway.h").
source_folders=$(catalog -v want=folders kernels.list)
for source_folder in frame $source_folders; do
  mkdir -p "$package/src/$source_folder"
  find "$source_folder" -maxdepth 1 -type f \( -name '*.cpp' -o -name '*.h' \) \
    -exec cp {} "$package/src/$source_folder/" \;
done

date=$(git log -1 --format=%cs 2>/dev/null || date +%Y-%m-%d)
# Octave's pkg joins a continuation line to the one before with a space and keeps the line's
# own leading blank, so every field is written on one line.
cat > "$package/DESCRIPTION" <<EOF
Name: $name
Version: $version
Date: $date
Author: The metric_kernels authors
Maintainer: The metric_kernels maintainers
Title: Metric-learning kernels
Description: A metric learner for nearest-neighbour classification (learn_metric, knn_accuracy, knn_predict, class_metrics), on fifteen compiled functions (MEX files) that carry the inner loops of metric learning: squared distances of indexed column pairs (in full, or stopped early past a bound), the smoothed hinge loss with its slopes and weights, rank-one gradient sums over pairs and triplets, a stochastic metric update through BLAS, per-column k-smallest selection, overshoot sums and bin totals. Each fixes its order of floating-point operations, so results are the same bits on every call and machine (the update through BLAS follows its BLAS), and rejects wrong inputs with an error before computing anything.
License: BSD-3-Clause (see COPYING)
Depends: octave (>= 7.0.0)
SystemRequirements: a C++17 compiler (g++), GNU make, mkoctfile with Octave's headers (Debian: liboctave-dev), BLAS with 32-bit integers (Debian: libopenblas-dev or libblas-dev)
EOF

cp LICENSE "$package/COPYING"

# INDEX: the headings and functions of Contents.m.
{
  echo "$name >> Metric-learning kernels"
  awk '/^%   [a-z0-9_]+ +- / { if (heading != "") { print heading; heading = "" } print " " $2; next }
       /^% [A-Z]/ && NR > 1 { heading = substr($0, 3) }' toolbox/help/Contents.m
} > "$package/INDEX"

tarball=$folder/$name-$version.tar.gz
tar -C "$stage" -czf "$tarball" "$name-$version"
echo "$tarball"
