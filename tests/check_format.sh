#!/usr/bin/env bash
# Every C++ source of the project is formatted as .clang-format says.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(find frame test_host distance hinge assembly update selection tests benchmarks \
  fuzz -name '*.h' -o -name '*.cpp' 2>/dev/null | sort)
clang-format --dry-run --Werror "${files[@]}"
echo "${#files[@]} files formatted"
