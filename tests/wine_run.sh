#!/usr/bin/env bash
# Runs a Windows program under Wine for the tests of a Windows build:
#   wine_run.sh <wine loader> <prefix folder> <dll folders, colon-separated> [program [args...]]
# The prefix (Wine's C: drive and registry) is made on first use, without a display and
# without offering to install Mono or Gecko; several tests starting at once wait for the one
# that makes it. Without a program, the prefix is only made (scripts/test_windows.sh does
# that before it starts the prefix's Wine server for the whole test run). The program finds its DLLs in the given folders (WINEPATH). Wine's own
# diagnostics are silenced, so the output is the program's.
set -euo pipefail
loader=$1
prefix=$2
dll_folders=$3
shift 3

export WINEPREFIX=$prefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPATH=${dll_folders//:/;}
unset DISPLAY WAYLAND_DISPLAY

if [ ! -e "$prefix/.kernels-ready" ]; then
  mkdir -p "$(dirname "$prefix")"
  (
    flock 9
    if [ ! -e "$prefix/.kernels-ready" ]; then
      setarch "$(uname -m)" --addr-no-randomize "$loader" wineboot --init >/dev/null 2>&1
      wineserver -w
      touch "$prefix/.kernels-ready"
    fi
  ) 9>"$prefix.lock"
fi

# Without address-space randomisation: Wine needs a few fixed addresses (its shared user data at
# 0x7ffe0000 among them), and a randomised layout that happens to take one fails the program at
# start ("failed to map the shared user data").
if [ $# -gt 0 ]; then
  exec setarch "$(uname -m)" --addr-no-randomize "$loader" "$@"
fi
