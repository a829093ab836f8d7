#!/usr/bin/env bash
# Installs what building and testing the kernels needs on Debian: the compiler and CMake, GNU
# Octave with its headers, GoogleTest, Google Benchmark, OpenBLAS with 32-bit and with 64-bit
# integers, clang-format, clang with libFuzzer, and gnuplot with fonts and Ghostscript, with which Octave draws the
# examples' PNG pictures without a display. Run as root it installs what is missing with
# apt-get; otherwise it prints the apt-get line to run and fails.
set -euo pipefail

packages=(
  g++ make cmake
  octave liboctave-dev
  libgtest-dev libbenchmark-dev
  libopenblas-dev libopenblas64-dev
  clang-format
  clang libclang-rt-14-dev
  gnuplot-nox fonts-freefont-otf ghostscript
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages. Install them as root with:" >&2
  echo "  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
  exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
