// What the fast forms of the pair loops share outside their registers: the columns of a run of
// pairs, and the prefetch of the columns of later pairs when the data matrix is larger than the
// caches. Their steps over registers are in frame/vector_pairs.h.
//
// Prefetching changes no result, only when the memory is read.
#ifndef FRAME_SIMD_H
#define FRAME_SIMD_H

#include "frame/dispatch.h"
#include "frame/index.h"
#include "frame/vector.h"

#if defined(_MSC_VER) && !defined(__clang__) && KERNELS_X86
#include <xmmintrin.h>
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
// Inlined into the pair loop that asks, as prefetch_pairs_ahead is: GCC takes a function that
// does nothing but fetch ahead for one without effects, and drops every call of it.
KERNELS_ALWAYS_INLINE inline void prefetch_column(const double* column, Index M) {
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

// The index pairs of a pair loop: pair i is (first[i * stride], second[i * stride]), count
// pairs, each index x giving its column as the kernel's check defines it: trunc(x) - 1
// (one_based_position) or, when `shifted`, trunc(x - 1.0) (shifted_position).
struct PairIndices {
  const double* first;
  const double* second;
  Index stride;
  Index count;
  bool shifted;

  Index position(double x) const { return shifted ? shifted_position(x) : one_based_position(x); }
};

// The K pairs of a 2 x K pair matrix P, pair i at P[2i] and P[2i + 1], indices into 1..N.
// An empty P may be null, with no second index to point to.
inline PairIndices pair_matrix(const double* P, Index K) {
  return PairIndices{P, P == nullptr ? nullptr : P + 1, 2, K, false};
}

// The K pairs (I[i], J[i]) of two index vectors, each x - 1.0 truncating into 0..N-1.
inline PairIndices shifted_index_vectors(const double* I, const double* J, Index K) {
  return PairIndices{I, J, 1, K, true};
}

// The columns of pairs i..i+count-1 over the M-row data matrix X: a[k] the first and b[k] the
// second of pair i + k.
inline void pair_columns(const double* X, Index M, const PairIndices& pairs, Index i, int count,
                         const double** a, const double** b) {
  for (int k = 0; k < count; ++k) {
    a[k] = X + pairs.position(pairs.first[(i + k) * pairs.stride]) * M;
    b[k] = X + pairs.position(pairs.second[(i + k) * pairs.stride]) * M;
  }
}

// The first `rows` rows of the columns of the `count` pairs from pair i + kPrefetchPairs on,
// as far as there are any.
KERNELS_ALWAYS_INLINE inline void prefetch_pairs_ahead(const double* X, Index M,
                                                       const PairIndices& pairs, Index i,
                                                       Index count, Index rows) {
  for (Index j = i + kPrefetchPairs; j < i + kPrefetchPairs + count && j < pairs.count; ++j) {
    prefetch_column(X + pairs.position(pairs.first[j * pairs.stride]) * M, rows);
    prefetch_column(X + pairs.position(pairs.second[j * pairs.stride]) * M, rows);
  }
}

// The columns of the `count` pairs from pair i on (pair_columns), when `prefetch` after asking
// for the first `rows` rows of the columns of as many later pairs (prefetch_pairs_ahead): the
// start of every block of a pair loop's fast form.
inline void next_pair_columns(const double* X, Index M, const PairIndices& pairs, Index i,
                              int count, bool prefetch, Index rows, const double** a,
                              const double** b) {
  if (prefetch) {
    prefetch_pairs_ahead(X, M, pairs, i, count, rows);
  }
  pair_columns(X, M, pairs, i, count, a, b);
}

}  // namespace frame

#endif  // FRAME_SIMD_H
