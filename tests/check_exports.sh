#!/usr/bin/env bash
# Checks every deliverable named on the command line:
#   check_exports.sh [--objdump PROGRAM] [--host-dll NAME]... FILE...
# - a Linux shared library exports mexFunction alone, under the symbol version node MEX;
# - a Windows DLL (PE) exports mexFunction alone, undecorated, and imports no DLL but
#   KERNEL32.dll, msvcrt.dll and the host's own (each --host-dll, such as the test host's);
# - no machine code of any path holds a fused multiply-add instruction (on x86 FMA3, FMA4 and
#   their AVX-512 forms; on 64-bit Arm fmadd, fmsub, fnmadd, fnmsub, the vector and by-element
#   fmla and fmls, and the scalable vector forms), which would round once where the kernels'
#   order of operations rounds twice;
# - a Windows DLL holds no aligned vector move of a 256- or 512-bit register to or from the
#   stack: GCC cannot align the stack to 32 bytes there (GCC bug 54412), so such a move may
#   fault (the Windows builds encode aligned moves as unaligned ones).
# OBJDUMP is the objdump that reads the files (the cross build's for Windows DLLs and for arm64);
# nm reads the exports of the Linux ones.
set -u
objdump=objdump
host_dlls=()
while [ $# -gt 0 ]; do
  case $1 in
    --objdump) objdump=$2; shift 2 ;;
    --host-dll) host_dlls+=("$2"); shift 2 ;;
    *) break ;;
  esac
done

lower() { tr '[:upper:]' '[:lower:]'; }
allowed_dlls=$(printf '%s\n' KERNEL32.dll msvcrt.dll "${host_dlls[@]}" | lower | sort -u)

# The mnemonics of the fused forms in objdump's output: x86's vfmadd231sd, vfnmsub132pd,
# vfmaddsubpd and the like (FMA3, FMA4, AVX-512, v4fmaddps; an EVEX form keeps its mnemonic,
# its opmask, zeroing, broadcast and rounding standing among the operands); 64-bit Arm's fmadd,
# fmsub, fnmadd, fnmsub, fmla, fmls (vector and by element) and the scalable vector forms fmad,
# fmsb, fnmad, fnmsb, fnmla, fnmls. tests/support/fma_probe*.cpp hold one of each.
fused_x86='v4?f[cn]?m(add|sub)'
fused_arm='fn?m(add|sub|ad|sb|la|ls)[[:space:]]'

status=0
# The first of the instruction lines, its spacing squeezed.
first() { head -1 <<<"$1" | tr -s '\t ' ' ' | sed 's/^ //'; }
fail() {
  echo "$1: $2" >&2
  status=1
}

for file in "$@"; do
  format=$("$objdump" -f "$file" 2>/dev/null | sed -n 's/.*file format //p')
  case $format in
    elf*)
      # nm lists the version node itself as an absolute symbol "MEX"; everything else is
      # exported.
      exported=$(nm -D --defined-only "$file" | awk '$2 != "A" { print $3 }')
      if [ "$exported" != "mexFunction@@MEX" ]; then
        fail "$file" "exports ${exported:-nothing}, not mexFunction@@MEX alone"
      fi
      ;;
    pei-*)
      headers=$("$objdump" -p "$file")
      # The export names follow "[Ordinal/Name Pointer] Table", one "[ n] name" a line.
      exported=$(awk '/^\[Ordinal\/Name Pointer\] Table/ { names = 1; next }
                      names && /^[ \t]*\[ *[0-9]+\]/ { print $NF; next }
                      names { names = 0 }' <<<"$headers")
      if [ "$exported" != "mexFunction" ]; then
        fail "$file" "exports $(echo ${exported:-nothing}), not mexFunction alone"
      fi
      imported=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers" | lower | sort -u)
      unexpected=$(comm -23 <(echo "$imported") <(echo "$allowed_dlls"))
      if [ -n "$unexpected" ]; then
        fail "$file" "imports $(echo $unexpected), beyond KERNEL32.dll, msvcrt.dll and the host's"
      fi
      ;;
    *)
      fail "$file" "not a shared library that $objdump reads (format '${format}')"
      continue
      ;;
  esac

  code=$("$objdump" -d --no-show-raw-insn "$file")
  fused=$(grep -E "^[[:space:]]*[0-9a-f]+:[[:space:]]+($fused_x86|$fused_arm)" <<<"$code")
  if [ -n "$fused" ]; then
    fail "$file" "$(wc -l <<<"$fused") fused multiply-add instructions, the first: $(first "$fused")"
  fi
  if [[ $format == pei-* ]]; then
    aligned=$(grep -E '^[[:space:]]*[0-9a-f]+:[[:space:]]+vmov(ap[sd]|dqa(32|64)?|ntp[sd]|ntdq)[[:space:]]' \
                <<<"$code" | grep -E '%[yz]mm' | grep -E '\(%[re](sp|bp)')
    if [ -n "$aligned" ]; then
      fail "$file" "$(wc -l <<<"$aligned") aligned vector moves on the stack, the first: $(first "$aligned")"
    fi
  fi
done

if [ $status -eq 0 ]; then
  echo "$# deliverables export mexFunction alone and hold no fused multiply-add"
fi
exit $status
