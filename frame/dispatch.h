// Code paths chosen at run time, and the one way a core picks its form for a path.
//
// A core with a fast form offers it on several paths (frame/path.h): the reference form (the
// plain loop, as its order of operations is defined), a baseline form that runs on any x86-64
// (SSE2) and on any aarch64 (NEON, part of its instruction set: no check at run time), an AVX2
// form and an AVX-512 form. Every path gives the same bits as the reference: the choice changes
// speed only. The deliverables take fastest_path(), decided once per process from what the CPU
// and the operating system support; the tests and benchmarks call every path this machine runs,
// through the cores' own path argument.
//
// A fast form is written once over the vocabulary of frame/vector.h and compiled for each
// instruction set by frame/vector_paths.h; a core holds its forms in a table (Forms), one entry
// per path, and calls the entry of the path it is given.
//
// No instruction set beyond the build's baseline is enabled for a whole file: a function of an
// AVX2 path carries KERNELS_TARGET_AVX2 (or lies between KERNELS_BEGIN_AVX2 and
// KERNELS_END_AVX2) and is called only when runs(Path::avx2) holds, and likewise for AVX-512.
// No path uses fused multiply-add (the build forbids contraction, the AVX2 target does not
// include FMA, and no form calls the fused forms AVX-512 has), so the scan of the deliverables'
// machine code finds none.
//
// Header-only, so that every build (CMake, build_kernels, the Octave package) compiles it into
// each deliverable without a source of its own.
#ifndef FRAME_DISPATCH_H
#define FRAME_DISPATCH_H

#include <cstdint>

#include "frame/path.h"

#if defined(__x86_64__) || defined(__i386__) || defined(_M_X64) || defined(_M_IX86)
#define KERNELS_X86 1
#if defined(_MSC_VER) && !defined(__clang__)
#include <intrin.h>
#else
#include <cpuid.h>
#endif
#else
#define KERNELS_X86 0
#endif

// Marks a function of the AVX2 path. GCC and clang compile it for AVX2 alone; Microsoft's
// compiler takes AVX2 intrinsics in any function.
#if KERNELS_X86 && (defined(__GNUC__) || defined(__clang__))
#define KERNELS_TARGET_AVX2 __attribute__((target("avx2")))
#else
#define KERNELS_TARGET_AVX2
#endif

// Code written once for the registers of several paths is included once per path, the copy of
// the AVX2 path between KERNELS_BEGIN_AVX2 and KERNELS_END_AVX2, which compile every function
// declared there for AVX2 as KERNELS_TARGET_AVX2 does. A helper without that target may not pass
// AVX registers by value to a function of the path, even where it is inlined into it: clang
// refuses the call, and GCC warns that it would change the calling convention.
#if KERNELS_X86 && defined(__clang__)
#define KERNELS_BEGIN_AVX2 \
  _Pragma("clang attribute push(__attribute__((target(\"avx2\"))), apply_to = function)")
#define KERNELS_END_AVX2 _Pragma("clang attribute pop")
#elif KERNELS_X86 && defined(__GNUC__)
#define KERNELS_BEGIN_AVX2 _Pragma("GCC push_options") _Pragma("GCC target(\"avx2\")")
#define KERNELS_END_AVX2 _Pragma("GCC pop_options")
#else
#define KERNELS_BEGIN_AVX2
#define KERNELS_END_AVX2
#endif

// The same for the AVX-512 path: the foundation with the doubleword/quadword and vector-length
// extensions, which let the compiler use the mask registers and all 32 vector registers at
// every width.
#if KERNELS_X86 && (defined(__GNUC__) || defined(__clang__))
#define KERNELS_TARGET_AVX512 __attribute__((target("avx2,avx512f,avx512dq,avx512vl")))
#else
#define KERNELS_TARGET_AVX512
#endif

#if KERNELS_X86 && defined(__clang__)
// clang-format off
#define KERNELS_BEGIN_AVX512 \
  _Pragma("clang attribute push(__attribute__((target(\"avx2,avx512f,avx512dq,avx512vl\"))), apply_to = function)")
// clang-format on
#define KERNELS_END_AVX512 _Pragma("clang attribute pop")
#elif KERNELS_X86 && defined(__GNUC__)
#define KERNELS_BEGIN_AVX512 \
  _Pragma("GCC push_options") _Pragma("GCC target(\"avx2,avx512f,avx512dq,avx512vl\")")
#define KERNELS_END_AVX512 _Pragma("GCC pop_options")
#else
#define KERNELS_BEGIN_AVX512
#define KERNELS_END_AVX512
#endif

namespace frame {

namespace detail {

#if KERNELS_X86
inline void cpuid(std::uint32_t leaf, std::uint32_t subleaf, std::uint32_t out[4]) {
#if defined(_MSC_VER) && !defined(__clang__)
  int regs[4];
  __cpuidex(regs, static_cast<int>(leaf), static_cast<int>(subleaf));
  for (int i = 0; i < 4; ++i) {
    out[i] = static_cast<std::uint32_t>(regs[i]);
  }
#else
  __cpuid_count(leaf, subleaf, out[0], out[1], out[2], out[3]);
#endif
}

// The register state the operating system saves on a context switch (XCR0).
inline std::uint64_t saved_state() {
#if defined(_MSC_VER) && !defined(__clang__)
  return _xgetbv(0);
#else
  std::uint32_t low = 0;
  std::uint32_t high = 0;
  __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  return (static_cast<std::uint64_t>(high) << 32) | low;
#endif
}

// AVX2 needs the instructions (CPUID leaf 7, EBX bit 5), AVX with XSAVE enabled by the
// operating system (leaf 1, ECX bits 27 and 28), and the SSE and AVX register state saved by it
// (XCR0 bits 1 and 2).
inline bool cpu_has_avx2() {
  std::uint32_t r[4];
  cpuid(0, 0, r);
  if (r[0] < 7) {
    return false;
  }
  cpuid(1, 0, r);
  const std::uint32_t osxsave_and_avx = (1u << 27) | (1u << 28);
  if ((r[2] & osxsave_and_avx) != osxsave_and_avx) {
    return false;
  }
  if ((saved_state() & 0x6) != 0x6) {
    return false;
  }
  cpuid(7, 0, r);
  return (r[1] & (1u << 5)) != 0;
}

// AVX-512 as the AVX-512 path uses it needs AVX2, the foundation, doubleword/quadword and
// vector-length instructions (leaf 7, EBX bits 16, 17 and 31), and the opmask, upper ZMM0-15
// and ZMM16-31 state saved by the operating system (XCR0 bits 5, 6 and 7) beside the SSE and
// AVX state.
inline bool cpu_has_avx512() {
  if (!cpu_has_avx2()) {
    return false;
  }
  const std::uint64_t sse_avx_and_zmm = 0x6 | 0xE0;
  if ((saved_state() & sse_avx_and_zmm) != sse_avx_and_zmm) {
    return false;
  }
  std::uint32_t r[4];
  cpuid(7, 0, r);
  const std::uint32_t f_dq_vl = (1u << 16) | (1u << 17) | (1u << 31);
  return (r[1] & f_dq_vl) == f_dq_vl;
}
#endif

inline Path detect_fastest_path() {
#if KERNELS_X86
  if (cpu_has_avx512()) {
    return Path::avx512;
  }
  if (cpu_has_avx2()) {
    return Path::avx2;
  }
#endif
  return Path::baseline;
}

}  // namespace detail

// The fastest path this process can run, decided on first use and kept.
inline Path fastest_path() {
  static const Path path = detail::detect_fastest_path();
  return path;
}

// Whether this process can run `path`: the AVX-512 path needs what the AVX2 one needs.
inline bool runs(Path path) {
  switch (path) {
    case Path::avx2:
      return fastest_path() == Path::avx2 || fastest_path() == Path::avx512;
    case Path::avx512:
      return fastest_path() == Path::avx512;
    default:
      return true;
  }
}

// The forms of one core, one per path in the order of kPaths, each a function of the same
// type: a core keeps them in one constant table and calls forms[path](...). A path without a
// form of its own on this build names the form of a slower one.
template <class Form>
class Forms {
 public:
  constexpr Forms(Form reference, Form baseline, Form avx2, Form avx512)
      : forms_{reference, baseline, avx2, avx512} {}

  constexpr Form operator[](Path path) const { return forms_[static_cast<int>(path)]; }

 private:
  Form forms_[kPathCount];
};

}  // namespace frame

#endif  // FRAME_DISPATCH_H
