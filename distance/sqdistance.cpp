#include "distance/sqdistance.h"

#include "frame/simd.h"

namespace distance {

using frame::Index;

namespace {

// The bounded distances of four pairs at once, one pair per lane ("block"): each step sums one
// row group of all four, the four squares of each group added left to right across the
// transposed group, adds it to the sums of the lanes that have not stopped, and tests every
// sum against its bound; a lane whose sum has passed its bound keeps that sum from then on.
// The block ends once every lane has stopped or the full groups are done; the lanes that did
// not stop then take the tail rows, one at a time. A stopped lane has the sum at its first
// test above the bound, as bounded_sqdistance returns it.
//
// Block is the vector form of one path, with `stopped` the lanes stopped so far:
//   Block(a, b, thresholds)  the four pairs' columns a[k] and b[k], bounds thresholds[k] + 1.0,
//                            sums +0.0, none stopped
//   step(r)                  the group at rows r..r+3 as above; returns the stopped lanes' bits
//   tail(r)                  adds row r's square to every lane not stopped
//   store(out)               out[k] = the sum of lane k
constexpr Index kBoundedPrefetchRows = 16;

template <class Block>
KERNELS_ALWAYS_INLINE inline void bounded_in_blocks(const double* X, Index M, const double* P,
                                                    Index K, const double* T, Index first,
                                                    Index count, double* D, bool prefetch) {
  const Index end = first + count;
  Index i = first;
  for (; i + 4 <= end; i += 4) {
    if (prefetch) {
      frame::prefetch_pairs_ahead(X, M, P, K, i, 4,
                                  M < kBoundedPrefetchRows ? M : kBoundedPrefetchRows);
    }
    const double* a[4];
    const double* b[4];
    frame::pair_columns(X, M, P, i, 4, a, b);
    Block block(a, b, T + i);
    unsigned stopped = 0;
    Index r = 0;
    for (; r < M - 3; r += 4) {
      stopped = block.step(r);
      if (stopped == 15) {
        break;
      }
    }
    if (stopped != 15) {
      for (; r < M; ++r) {
        block.tail(r);
      }
    }
    block.store(D + (i - first));
  }
  for (; i < end; ++i) {
    D[i - first] = bounded_pair_sqdistance(X, M, P, i, T[i]);
  }
}

#if KERNELS_SSE2
// Two lanes in each of two registers.
struct Sse2Block {
  const double* const* a;
  const double* const* b;
  __m128d sum[2];
  __m128d bound[2];
  __m128d stopped[2];

  Sse2Block(const double* const* a_columns, const double* const* b_columns,
            const double* thresholds)
      : a(a_columns), b(b_columns) {
    const __m128d one = _mm_set1_pd(1.0);
    for (int h = 0; h < 2; ++h) {
      sum[h] = _mm_setzero_pd();
      bound[h] = _mm_add_pd(_mm_loadu_pd(thresholds + 2 * h), one);
      stopped[h] = _mm_setzero_pd();
    }
  }

  // The four squares of rows r..r+3 of pair k, in two registers.
  void squares(int k, Index r, __m128d& low, __m128d& high) const {
    const __m128d e0 = _mm_sub_pd(_mm_loadu_pd(a[k] + r), _mm_loadu_pd(b[k] + r));
    const __m128d e1 = _mm_sub_pd(_mm_loadu_pd(a[k] + r + 2), _mm_loadu_pd(b[k] + r + 2));
    low = _mm_mul_pd(e0, e0);
    high = _mm_mul_pd(e1, e1);
  }

  void add(int h, __m128d term) {
    const __m128d added = _mm_add_pd(sum[h], term);
    sum[h] = _mm_or_pd(_mm_and_pd(stopped[h], sum[h]), _mm_andnot_pd(stopped[h], added));
  }

  unsigned step(Index r) {
    for (int h = 0; h < 2; ++h) {
      __m128d p0;
      __m128d p1;
      __m128d q0;
      __m128d q1;
      squares(2 * h, r, p0, p1);
      squares(2 * h + 1, r, q0, q1);
      // Row j of the group of both pairs in one register.
      const __m128d row0 = _mm_unpacklo_pd(p0, q0);
      const __m128d row1 = _mm_unpackhi_pd(p0, q0);
      const __m128d row2 = _mm_unpacklo_pd(p1, q1);
      const __m128d row3 = _mm_unpackhi_pd(p1, q1);
      add(h, _mm_add_pd(_mm_add_pd(_mm_add_pd(row0, row1), row2), row3));
      stopped[h] = _mm_cmpgt_pd(sum[h], bound[h]);
    }
    return static_cast<unsigned>(_mm_movemask_pd(stopped[0]) | _mm_movemask_pd(stopped[1]) << 2);
  }

  void tail(Index r) {
    for (int h = 0; h < 2; ++h) {
      const __m128d e = _mm_sub_pd(_mm_set_pd(a[2 * h + 1][r], a[2 * h][r]),
                                   _mm_set_pd(b[2 * h + 1][r], b[2 * h][r]));
      add(h, _mm_mul_pd(e, e));
    }
  }

  void store(double* out) const {
    _mm_storeu_pd(out, sum[0]);
    _mm_storeu_pd(out + 2, sum[1]);
  }
};

void bounded_pairs_sse2(const double* X, Index M, const double* P, Index K, const double* T,
                        Index first, Index count, double* D, bool prefetch) {
  bounded_in_blocks<Sse2Block>(X, M, P, K, T, first, count, D, prefetch);
}
#endif

#if KERNELS_X86
// Four lanes in one register.
struct Avx2Block {
  const double* const* a;
  const double* const* b;
  __m256d sum;
  __m256d bound;
  __m256d stopped;

  KERNELS_TARGET_AVX2 Avx2Block(const double* const* a_columns, const double* const* b_columns,
                                const double* thresholds)
      : a(a_columns),
        b(b_columns),
        sum(_mm256_setzero_pd()),
        bound(_mm256_add_pd(_mm256_loadu_pd(thresholds), _mm256_set1_pd(1.0))),
        stopped(_mm256_setzero_pd()) {}

  KERNELS_TARGET_AVX2 void add(__m256d term) {
    sum = _mm256_blendv_pd(_mm256_add_pd(sum, term), sum, stopped);
  }

  KERNELS_TARGET_AVX2 unsigned step(Index r) {
    __m256d q[4];
    frame::differences_avx2(a, b, r, q);
    for (int k = 0; k < 4; ++k) {
      q[k] = _mm256_mul_pd(q[k], q[k]);
    }
    // Transposed: row j of the group of the four pairs in one register.
    __m256d row[4];
    frame::transpose_avx2(q, row);
    add(_mm256_add_pd(_mm256_add_pd(_mm256_add_pd(row[0], row[1]), row[2]), row[3]));
    stopped = _mm256_cmp_pd(sum, bound, _CMP_GT_OQ);
    return static_cast<unsigned>(_mm256_movemask_pd(stopped));
  }

  KERNELS_TARGET_AVX2 void tail(Index r) {
    const __m256d e = _mm256_sub_pd(_mm256_set_pd(a[3][r], a[2][r], a[1][r], a[0][r]),
                                    _mm256_set_pd(b[3][r], b[2][r], b[1][r], b[0][r]));
    add(_mm256_mul_pd(e, e));
  }

  KERNELS_TARGET_AVX2 void store(double* out) const { _mm256_storeu_pd(out, sum); }
};

KERNELS_TARGET_AVX2 void bounded_pairs_avx2(const double* X, Index M, const double* P, Index K,
                                            const double* T, Index first, Index count, double* D,
                                            bool prefetch) {
  bounded_in_blocks<Avx2Block>(X, M, P, K, T, first, count, D, prefetch);
}
#endif

}  // namespace

double column_sqdistance(const double* a, const double* b, Index M) {
  double s0 = 0.0;
  double s1 = 0.0;
  double s2 = 0.0;
  double s3 = 0.0;
  Index r = 0;
  for (; r + 4 <= M; r += 4) {
    const double e0 = a[r] - b[r];
    const double e1 = a[r + 1] - b[r + 1];
    const double e2 = a[r + 2] - b[r + 2];
    const double e3 = a[r + 3] - b[r + 3];
    s0 = s0 + e0 * e0;
    s1 = s1 + e1 * e1;
    s2 = s2 + e2 * e2;
    s3 = s3 + e3 * e3;
  }
  for (; r < M; ++r) {
    const double e = a[r] - b[r];
    s2 = s2 + e * e;
  }
  return (s0 + s1) + (s2 + s3);
}

double bounded_sqdistance(const double* a, const double* b, Index M, double bound) {
  double s = 0.0;
  Index k = 0;
  for (; k < M - 3; k += 4) {
    const double e0 = a[k] - b[k];
    const double e1 = a[k + 1] - b[k + 1];
    const double e2 = a[k + 2] - b[k + 2];
    const double e3 = a[k + 3] - b[k + 3];
    const double g = ((e0 * e0 + e1 * e1) + e2 * e2) + e3 * e3;
    s = s + g;
    if (s > bound) {
      return s;
    }
  }
  for (; k < M; ++k) {
    const double e = a[k] - b[k];
    s = s + e * e;
  }
  return s;
}

void bounded_pair_sqdistances(frame::Path path, const double* X, Index M, Index N, const double* P,
                              [[maybe_unused]] Index K, const double* T, Index first, Index count,
                              double* D) {
  if (count > 0) {
    [[maybe_unused]] const bool prefetch = frame::prefetch_pays(M, N);
    switch (path) {
      case frame::Path::reference:
        break;
      case frame::Path::baseline:
#if KERNELS_SSE2
        bounded_pairs_sse2(X, M, P, K, T, first, count, D, prefetch);
        return;
#else
        break;
#endif
      case frame::Path::avx2:
#if KERNELS_X86
        bounded_pairs_avx2(X, M, P, K, T, first, count, D, prefetch);
        return;
#else
        break;
#endif
    }
  }
  for (Index j = 0; j < count; ++j) {
    D[j] = bounded_pair_sqdistance(X, M, P, first + j, T[first + j]);
  }
}

}  // namespace distance
