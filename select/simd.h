// What the selection kernels' fast forms build on besides frame/dispatch.h.
#ifndef SELECT_SIMD_H
#define SELECT_SIMD_H

#include "frame/dispatch.h"

// SSE2 on the baseline path: always on x86-64; on 32-bit x86 only where the build enables it
// (a 32-bit build for older processors does not), else the baseline forms stay scalar.
#ifndef KERNELS_SSE2
#if KERNELS_X86 && \
    (defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2))
#define KERNELS_SSE2 1
#include <emmintrin.h>
#else
#define KERNELS_SSE2 0
#endif
#endif

// Inlines every call made by the function it marks, so that the helpers of a fast form, written
// once without a target of their own, are compiled for the target of the path that calls them.
#if defined(__GNUC__) || defined(__clang__)
#define KERNELS_FLATTEN __attribute__((flatten))
#else
#define KERNELS_FLATTEN
#endif

#endif  // SELECT_SIMD_H
