#!/usr/bin/env bash
# Installs on Debian what the named groups of work need:
#   scripts/install_dependencies.sh GROUP...
#   demo      the compiler and CMake, GNU Octave with its headers, OpenBLAS, and gnuplot with
#             fonts and Ghostscript, with which Octave draws the examples' PNG pictures without a
#             display; GoogleTest and OpenBLAS with 64-bit integers too, since a build folder
#             configured with CMake's defaults (build/) also builds the test host and its tests
#   tests     Google Benchmark, clang-format, and clang with libFuzzer for the fuzz build
#   windows   the mingw-w64 cross compilers (win32 thread model) and Wine for 64-bit and 32-bit
#             programs (wine32 from the i386 architecture, which is added)
#   arm64     the aarch64 cross compiler and binutils, qemu-user to run its programs, and
#             OpenBLAS of both integer widths of the arm64 architecture, which is added
#   fashion   the Fashion-MNIST data set (scripts/fashion_demo.sh)
#   parallel  Octave's parallel package, optional, for the learner's workers option
#   cluster   the parallel package built with TLS, for the learner's cluster option
#             (scripts/install_parallel_tls.sh: Debian's has none), with what that build needs
#   comparison  Debian's scikit-learn, the peer of scripts/learner_comparison.sh
#   all       every group (scripts/run_tests.sh)
# Every group but demo builds on demo, whose packages are always included. Run as root it
# installs what is missing with apt-get; otherwise it prints the lines to run and fails.
set -euo pipefail

declare -A group_packages=(
  [demo]="g++ make cmake octave liboctave-dev libopenblas-dev gnuplot-nox fonts-freefont-otf
    ghostscript libgtest-dev libopenblas64-dev"
  [tests]="libbenchmark-dev clang-format clang libclang-rt-14-dev"
  [windows]="g++-mingw-w64-x86-64-win32 g++-mingw-w64-i686-win32 wine wine64 wine32:i386"
  [arm64]="g++-aarch64-linux-gnu binutils-aarch64-linux-gnu qemu-user libopenblas-dev:arm64
    libopenblas64-dev:arm64"
  [fashion]="dataset-fashion-mnist"
  [parallel]="octave-parallel"
  [cluster]="octave-parallel libgnutls28-dev pkg-config"
  [comparison]="python3-sklearn"
)
group_order=(demo tests windows arm64 fashion parallel cluster comparison)

if [ $# -eq 0 ]; then
  echo "Usage: $0 GROUP... (groups: ${group_order[*]} all)" >&2
  exit 2
fi
groups=(demo)
for group in "$@"; do
  if [ "$group" = all ]; then
    groups+=("${group_order[@]}")
  elif [ -n "${group_packages[$group]+set}" ]; then
    groups+=("$group")
  else
    echo "$0: unknown group '$group' (groups: ${group_order[*]} all)" >&2
    exit 2
  fi
done

missing=()
for group in "${groups[@]}"; do
  for package in ${group_packages[$group]}; do
    if [[ " ${missing[*]} " == *" $package "* ]]; then
      continue
    fi
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$package")
    fi
  done
done

# What the Debian packages do not hold: the parallel package with TLS, built from Debian's source.
after_packages() {
  if [[ " ${groups[*]} " == *" cluster "* ]]; then
    "$(dirname "$0")/install_parallel_tls.sh"
  fi
}

if [ ${#missing[@]} -eq 0 ]; then
  after_packages
  exit 0
fi

# Packages of another architecture (wine32:i386, libopenblas-dev:arm64) need it added first.
new_architectures=()
for package in "${missing[@]}"; do
  if [[ "$package" == *:* ]]; then
    architecture=${package##*:}
    if ! dpkg --print-foreign-architectures | grep -qx "$architecture" &&
      [[ " ${new_architectures[*]} " != *" $architecture "* ]]; then
      new_architectures+=("$architecture")
    fi
  fi
done

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages. Install them as root with:" >&2
  for architecture in "${new_architectures[@]}"; do
    echo "  dpkg --add-architecture $architecture" >&2
  done
  echo "  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
  exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
for architecture in "${new_architectures[@]}"; do
  dpkg --add-architecture "$architecture"
done
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
after_packages
