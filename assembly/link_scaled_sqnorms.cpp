#include "assembly/link_scaled_sqnorms.h"

#include "frame/simd.h"

namespace assembly {

using frame::Index;

namespace {

// The plain loop over pairs first..K-1.
void scaled_sqnorms_plain(const double* X, Index M, const double* I, const double* J, Index first,
                          Index K, const double* weights, double* s, double* scratch) {
  double* const d = scratch;
  for (Index p = first; p < K; ++p) {
    const Index f = frame::shifted_position(I[p]);
    const Index g = frame::shifted_position(J[p]);
    double sum = 0.0;
    if (M >= 1) {
      const double* const first_column = X + f * M;
      const double* const second_column = X + g * M;
      for (Index r = 0; r < M; ++r) {
        d[r] = first_column[r] - second_column[r];
      }
      const double v = weights[frame::one_based_position(I[p])];
      for (Index r = 0; r < M; ++r) {
        sum = sum + ((v * d[r]) * d[r]);
      }
    }
    s[p] = sum;
  }
}

// The columns of the pairs kPrefetchPairs ahead of pair p, `pairs` of them, as far as there are
// any.
[[maybe_unused]] void prefetch_ahead(const double* X, Index M, const double* I, const double* J,
                                     Index K, Index p, Index pairs) {
  for (Index q = p + frame::kPrefetchPairs; q < p + frame::kPrefetchPairs + pairs && q < K; ++q) {
    frame::prefetch_column(X + frame::shifted_position(I[q]) * M, M);
    frame::prefetch_column(X + frame::shifted_position(J[q]) * M, M);
  }
}

#if KERNELS_SSE2
// The running sums of two pairs in one register, one pair per lane: every row's difference,
// product and addition as in the plain loop, the rows in ascending order.
struct Sse2Pairs {
  const double* a[2];
  const double* b[2];
  __m128d v;
  __m128d sum;

  Sse2Pairs(const double* X, Index M, const double* I, const double* J, const double* weights,
            Index p) {
    for (int k = 0; k < 2; ++k) {
      a[k] = X + frame::shifted_position(I[p + k]) * M;
      b[k] = X + frame::shifted_position(J[p + k]) * M;
    }
    v = _mm_set_pd(weights[frame::one_based_position(I[p + 1])],
                   weights[frame::one_based_position(I[p])]);
    sum = _mm_setzero_pd();
  }

  void add(__m128d d) { sum = _mm_add_pd(sum, _mm_mul_pd(_mm_mul_pd(v, d), d)); }

  // Rows r and r + 1.
  void rows(Index r) {
    const __m128d d0 = _mm_sub_pd(_mm_loadu_pd(a[0] + r), _mm_loadu_pd(b[0] + r));
    const __m128d d1 = _mm_sub_pd(_mm_loadu_pd(a[1] + r), _mm_loadu_pd(b[1] + r));
    add(_mm_unpacklo_pd(d0, d1));
    add(_mm_unpackhi_pd(d0, d1));
  }

  void row(Index r) { add(_mm_set_pd(a[1][r] - b[1][r], a[0][r] - b[0][r])); }
};

// Four pairs at a time, in two registers; returns the first pair left over.
Index scaled_sqnorms_sse2(const double* X, Index M, const double* I, const double* J, Index K,
                          const double* weights, double* s, bool prefetch) {
  Index p = 0;
  for (; p + 4 <= K; p += 4) {
    if (prefetch) {
      prefetch_ahead(X, M, I, J, K, p, 4);
    }
    Sse2Pairs low(X, M, I, J, weights, p);
    Sse2Pairs high(X, M, I, J, weights, p + 2);
    Index r = 0;
    for (; r + 2 <= M; r += 2) {
      low.rows(r);
      high.rows(r);
    }
    if (r < M) {
      low.row(r);
      high.row(r);
    }
    _mm_storeu_pd(s + p, low.sum);
    _mm_storeu_pd(s + p + 2, high.sum);
  }
  return p;
}
#endif

#if KERNELS_X86
// The running sums of four pairs in one register, one pair per lane.
struct Avx2Pairs {
  const double* a[4];
  const double* b[4];
  __m256d v;
  __m256d sum;

  KERNELS_TARGET_AVX2 Avx2Pairs(const double* X, Index M, const double* I, const double* J,
                                const double* weights, Index p) {
    for (int k = 0; k < 4; ++k) {
      a[k] = X + frame::shifted_position(I[p + k]) * M;
      b[k] = X + frame::shifted_position(J[p + k]) * M;
    }
    v = _mm256_set_pd(
        weights[frame::one_based_position(I[p + 3])], weights[frame::one_based_position(I[p + 2])],
        weights[frame::one_based_position(I[p + 1])], weights[frame::one_based_position(I[p])]);
    sum = _mm256_setzero_pd();
  }

  KERNELS_TARGET_AVX2 void add(__m256d d) {
    sum = _mm256_add_pd(sum, _mm256_mul_pd(_mm256_mul_pd(v, d), d));
  }

  // Rows r to r + 3: the differences of each pair's rows, transposed to one row of all pairs
  // per register.
  KERNELS_TARGET_AVX2 void rows(Index r) {
    const __m256d d0 = _mm256_sub_pd(_mm256_loadu_pd(a[0] + r), _mm256_loadu_pd(b[0] + r));
    const __m256d d1 = _mm256_sub_pd(_mm256_loadu_pd(a[1] + r), _mm256_loadu_pd(b[1] + r));
    const __m256d d2 = _mm256_sub_pd(_mm256_loadu_pd(a[2] + r), _mm256_loadu_pd(b[2] + r));
    const __m256d d3 = _mm256_sub_pd(_mm256_loadu_pd(a[3] + r), _mm256_loadu_pd(b[3] + r));
    const __m256d t0 = _mm256_unpacklo_pd(d0, d1);
    const __m256d t1 = _mm256_unpackhi_pd(d0, d1);
    const __m256d t2 = _mm256_unpacklo_pd(d2, d3);
    const __m256d t3 = _mm256_unpackhi_pd(d2, d3);
    add(_mm256_permute2f128_pd(t0, t2, 0x20));
    add(_mm256_permute2f128_pd(t1, t3, 0x20));
    add(_mm256_permute2f128_pd(t0, t2, 0x31));
    add(_mm256_permute2f128_pd(t1, t3, 0x31));
  }

  KERNELS_TARGET_AVX2 void row(Index r) {
    add(_mm256_set_pd(a[3][r] - b[3][r], a[2][r] - b[2][r], a[1][r] - b[1][r], a[0][r] - b[0][r]));
  }
};

// Eight pairs at a time, in two registers; returns the first pair left over.
KERNELS_TARGET_AVX2 Index scaled_sqnorms_avx2(const double* X, Index M, const double* I,
                                              const double* J, Index K, const double* weights,
                                              double* s, bool prefetch) {
  Index p = 0;
  for (; p + 8 <= K; p += 8) {
    if (prefetch) {
      prefetch_ahead(X, M, I, J, K, p, 8);
    }
    Avx2Pairs low(X, M, I, J, weights, p);
    Avx2Pairs high(X, M, I, J, weights, p + 4);
    Index r = 0;
    for (; r + 4 <= M; r += 4) {
      low.rows(r);
      high.rows(r);
    }
    for (; r < M; ++r) {
      low.row(r);
      high.row(r);
    }
    _mm256_storeu_pd(s + p, low.sum);
    _mm256_storeu_pd(s + p + 4, high.sum);
  }
  return p;
}
#endif

}  // namespace

void link_scaled_sqnorms(frame::Path path, const double* X, Index M, Index N, const double* I,
                         const double* J, Index K, const double* weights, double* s,
                         double* scratch) {
  Index done = 0;  // the pairs the fast form has taken
  // Without rows every sum is +0.0 and the weights are not read: the plain loop does that.
  if (M >= 1) {
    [[maybe_unused]] const bool prefetch = frame::prefetch_pays(M, N);
    switch (path) {
      case frame::Path::reference:
        break;
      case frame::Path::baseline:
#if KERNELS_SSE2
        done = scaled_sqnorms_sse2(X, M, I, J, K, weights, s, prefetch);
#endif
        break;
      case frame::Path::avx2:
#if KERNELS_X86
        done = scaled_sqnorms_avx2(X, M, I, J, K, weights, s, prefetch);
#endif
        break;
    }
  }
  scaled_sqnorms_plain(X, M, I, J, done, K, weights, s, scratch);
}

}  // namespace assembly
