// What the fast forms of the pair loops share: whether the baseline path may use SSE2
// intrinsics, the prefetch of the columns of later pairs when the data matrix is larger than
// the caches, and the steps of their AVX2 forms that take four pairs side by side.
//
// Prefetching changes no result, only when the memory is read.
#ifndef FRAME_SIMD_H
#define FRAME_SIMD_H

#include "frame/dispatch.h"
#include "frame/index.h"

// SSE2 is part of every x86-64 target; a 32-bit x86 build has it only when asked for. Without
// it the baseline forms are plain C++.
#if KERNELS_X86 && \
    (defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2))
#define KERNELS_SSE2 1
#include <emmintrin.h>
#else
#define KERNELS_SSE2 0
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

namespace frame {

// How many pairs ahead the pair loops fetch the columns of a later pair.
constexpr Index kPrefetchPairs = 8;

// Whether an M x N data matrix is too large for the caches to keep the columns of random pairs:
// then fetching the columns of later pairs ahead hides the memory's latency, while for data
// that stays in the caches the extra instructions only cost time. The border lies between the
// sizes of the second-level cache of one core and of the last-level cache of a modern x86.
// Measured on an AMD EPYC with 32 MiB of last-level cache: beyond the border the prefetch made
// short columns (M = 10, N = 1e5) 1.4x faster and long ones about as fast as without it (the
// processor's own prefetch follows a column once it is being read); below it, it changed
// nothing measurable.
inline bool prefetch_pays(Index M, Index N) {
  constexpr Index kBorderBytes = Index{4} << 20;
  return M > 0 && N > kBorderBytes / 8 / M;
}

// Asks for the M doubles from `column` on to be brought into the caches, without waiting.
inline void prefetch_column(const double* column, Index M) {
  const char* const first = reinterpret_cast<const char*>(column);
  const Index bytes = M * static_cast<Index>(sizeof(double));
  for (Index offset = 0; offset < bytes; offset += 64) {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(first + offset, 0, 3);
#elif KERNELS_X86
    _mm_prefetch(first + offset, _MM_HINT_T0);
#endif
  }
  // The last cache line of a column that does not start on a line.
  if (bytes > 0) {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(first + bytes - 1, 0, 3);
#elif KERNELS_X86
    _mm_prefetch(first + bytes - 1, _MM_HINT_T0);
#endif
  }
}

// The first `rows` rows of the two columns of pair i of the pair matrix P (1-based indices
// known to be valid) over the M-row data matrix X.
inline void prefetch_pair(const double* X, Index M, const double* P, Index i, Index rows) {
  prefetch_column(X + one_based_position(P[2 * i]) * M, rows);
  prefetch_column(X + one_based_position(P[2 * i + 1]) * M, rows);
}

// The first `rows` rows of the columns of the `count` pairs from pair i + kPrefetchPairs on,
// as far as P has any of its K pairs there.
inline void prefetch_pairs_ahead(const double* X, Index M, const double* P, Index K, Index i,
                                 Index count, Index rows) {
  for (Index j = i + kPrefetchPairs; j < i + kPrefetchPairs + count && j < K; ++j) {
    prefetch_pair(X, M, P, j, rows);
  }
}

// The columns of pairs i..i+count-1 of the pair matrix P over the M-row data matrix X (1-based
// indices known to be valid): a[k] the first and b[k] the second of pair i + k.
inline void pair_columns(const double* X, Index M, const double* P, Index i, int count,
                         const double** a, const double** b) {
  for (int k = 0; k < count; ++k) {
    a[k] = X + one_based_position(P[2 * (i + k)]) * M;
    b[k] = X + one_based_position(P[2 * (i + k) + 1]) * M;
  }
}

#if KERNELS_X86
// Rows r..r+3 of the columns a[k] minus the same rows of b[k], for k = 0..3: d[k] = a[k] - b[k].
KERNELS_TARGET_AVX2 inline void differences_avx2(const double* const* a, const double* const* b,
                                                 Index r, __m256d* d) {
  for (int k = 0; k < 4; ++k) {
    d[k] = _mm256_sub_pd(_mm256_loadu_pd(a[k] + r), _mm256_loadu_pd(b[k] + r));
  }
}

// The four registers x[0..3] transposed: row[j] holds element j of x[0], x[1], x[2], x[3], in
// this order.
KERNELS_TARGET_AVX2 inline void transpose_avx2(const __m256d* x, __m256d* row) {
  const __m256d t0 = _mm256_unpacklo_pd(x[0], x[1]);  // x0[0] x1[0] x0[2] x1[2]
  const __m256d t1 = _mm256_unpackhi_pd(x[0], x[1]);  // x0[1] x1[1] x0[3] x1[3]
  const __m256d t2 = _mm256_unpacklo_pd(x[2], x[3]);
  const __m256d t3 = _mm256_unpackhi_pd(x[2], x[3]);
  row[0] = _mm256_permute2f128_pd(t0, t2, 0x20);
  row[1] = _mm256_permute2f128_pd(t1, t3, 0x20);
  row[2] = _mm256_permute2f128_pd(t0, t2, 0x31);
  row[3] = _mm256_permute2f128_pd(t1, t3, 0x31);
}
#endif

}  // namespace frame

#endif  // FRAME_SIMD_H
