#!/usr/bin/env bash
# Installs what building and testing the kernels needs on Debian: the compiler and CMake, GNU
# Octave with its headers, GoogleTest, Google Benchmark, OpenBLAS with 32-bit and with 64-bit
# integers, clang-format, clang with libFuzzer, and gnuplot with fonts and Ghostscript, with
# which Octave draws the examples' PNG pictures without a display; for the Windows builds the
# mingw-w64 cross compilers (win32 thread model) and Wine for 64-bit and 32-bit programs (wine32
# from the i386 architecture, which is added). Run as root it installs what is missing with
# apt-get; otherwise it prints the lines to run and fails.
set -euo pipefail

packages=(
  g++ make cmake
  octave liboctave-dev
  libgtest-dev libbenchmark-dev
  libopenblas-dev libopenblas64-dev
  clang-format
  clang libclang-rt-14-dev
  gnuplot-nox fonts-freefont-otf ghostscript
  g++-mingw-w64-x86-64-win32 g++-mingw-w64-i686-win32 wine wine64 wine32:i386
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

# wine32 is a package of the i386 architecture.
add_i386=false
if [[ " ${missing[*]} " == *":i386 "* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  add_i386=true
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages. Install them as root with:" >&2
  if $add_i386; then
    echo "  dpkg --add-architecture i386" >&2
  fi
  echo "  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
  exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
if $add_i386; then
  dpkg --add-architecture i386
fi
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
