// The vector layer: one vocabulary of operations over a register of doubles, one header per
// instruction set (frame/vector_scalar.h, frame/vector_sse2.h, frame/vector_avx2.h,
// frame/vector_avx512.h, frame/vector_neon.h), so that a fast form is written once, as a
// template over the vocabulary V, and compiled for every instruction set by frame/vector_paths.h.
//
// Every operation rounds each lane on its own, exactly as the same operation on one double
// does; none fuses, reorders or reassociates, so a form's lanes give the bits of the plain loop
// whose operations they repeat. The vocabulary, for V::kLanes doubles a register:
//
//   Vector, Mask               a register of doubles, and of one truth value per lane
//   load(p), store(p, v)       kLanes doubles from and to p (any alignment)
//   broadcast(x), zero()       x or +0.0 in every lane
//   add, sub, mul, max         lane by lane; max(a, b) is a > b ? a : b, so b where either is NaN
//   less, less_equal, greater, greater_equal
//                              ordered comparisons lane by lane, false where either is NaN
//   all_true(), none_true()    a mask true in every lane, in none
//   both(m, n), either(m, n), only(m, n)
//                              m and n, m or n, m and not n
//   bits(m)                    lane l's truth as bit l
//   select(m, a, b)            a where m holds, else b, by the bits
//   Total, total(x), value(t)  a running total of one double, held where the additions keep it
//   add_in_order(t, v)         t = v[l] + t for l = 0, 1, ... in turn
//   transpose(x)               x[0..kLanes-1] transposed in place: x[j][l] = old x[l][j]
//   load_transposed(c, r, x)   x[j][l] = c[l][r + j] for j, l in 0..kLanes-1
//   gather(c, r)               lane l = c[l][r]
//   load_every_other(p)        p[0], p[2], ..., p[2 * kLanes - 2] in some order of the lanes,
//                              reading p[0..2 * kLanes - 1]
//
// Fetching ahead (frame/simd.h) is the same builtin on every instruction set and lives there.
#ifndef FRAME_VECTOR_H
#define FRAME_VECTOR_H

#include "frame/dispatch.h"

// The baseline path's registers: SSE2 on x86, part of every x86-64 target (a 32-bit x86 build
// has it only when asked for), and NEON, part of every aarch64 target. Without either they are
// plain doubles.
#if KERNELS_X86 && \
    (defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2))
#define KERNELS_SSE2 1
#else
#define KERNELS_SSE2 0
#endif

#if defined(__aarch64__) && defined(__ARM_NEON)
#define KERNELS_NEON 1
#else
#define KERNELS_NEON 0
#endif

// How the helpers of a fast form, written once for several paths, are compiled for the target
// of the path that calls them: KERNELS_FLATTEN marks a path's function, whose calls are then all
// inlined into it; KERNELS_ALWAYS_INLINE marks a helper that is inlined wherever it is called.
#if defined(__GNUC__) || defined(__clang__)
#define KERNELS_FLATTEN __attribute__((flatten))
#define KERNELS_ALWAYS_INLINE __attribute__((always_inline))
#else
#define KERNELS_FLATTEN
#define KERNELS_ALWAYS_INLINE
#endif

#include "frame/vector_scalar.h"
#if KERNELS_SSE2
#include "frame/vector_sse2.h"
#endif
#if KERNELS_X86
#include "frame/vector_avx2.h"
#include "frame/vector_avx512.h"
#endif
#if KERNELS_NEON
#include "frame/vector_neon.h"
#endif

#endif  // FRAME_VECTOR_H
