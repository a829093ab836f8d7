#include "distance/pair_sqnorms.h"

#include "distance/sqdistance.h"
#include "frame/simd.h"

namespace distance {

using frame::Index;

namespace {

const double* first_column(const double* X, Index M, const double* P, Index i) {
  return X + frame::one_based_position(P[2 * i]) * M;
}

const double* second_column(const double* X, Index M, const double* P, Index i) {
  return X + frame::one_based_position(P[2 * i + 1]) * M;
}

#if KERNELS_SSE2
// Two pairs at a time, each with its lanes 0, 1 in one register and its lanes 2, 3 in another.
// The tail rows go to lane 2, the low half of the second register, with +0.0 added to lane 3
// (a lane sum is never -0.0, so that changes no bit).
Index pair_sqnorms_sse2(const double* X, Index M, const double* P, Index K, double* D,
                        bool prefetch) {
  Index i = 0;
  for (; i + 2 <= K; i += 2) {
    if (prefetch) {
      frame::prefetch_pairs_ahead(X, M, P, K, i, 2, M);
    }
    const double* const a0 = first_column(X, M, P, i);
    const double* const b0 = second_column(X, M, P, i);
    const double* const a1 = first_column(X, M, P, i + 1);
    const double* const b1 = second_column(X, M, P, i + 1);
    __m128d s01 = _mm_setzero_pd();
    __m128d s23 = _mm_setzero_pd();
    __m128d t01 = _mm_setzero_pd();
    __m128d t23 = _mm_setzero_pd();
    Index r = 0;
    for (; r + 4 <= M; r += 4) {
      const __m128d e01 = _mm_sub_pd(_mm_loadu_pd(a0 + r), _mm_loadu_pd(b0 + r));
      const __m128d e23 = _mm_sub_pd(_mm_loadu_pd(a0 + r + 2), _mm_loadu_pd(b0 + r + 2));
      const __m128d f01 = _mm_sub_pd(_mm_loadu_pd(a1 + r), _mm_loadu_pd(b1 + r));
      const __m128d f23 = _mm_sub_pd(_mm_loadu_pd(a1 + r + 2), _mm_loadu_pd(b1 + r + 2));
      s01 = _mm_add_pd(s01, _mm_mul_pd(e01, e01));
      s23 = _mm_add_pd(s23, _mm_mul_pd(e23, e23));
      t01 = _mm_add_pd(t01, _mm_mul_pd(f01, f01));
      t23 = _mm_add_pd(t23, _mm_mul_pd(f23, f23));
    }
    for (; r < M; ++r) {
      const double e = a0[r] - b0[r];
      const double f = a1[r] - b1[r];
      s23 = _mm_add_pd(s23, _mm_set_sd(e * e));
      t23 = _mm_add_pd(t23, _mm_set_sd(f * f));
    }
    // (S0 + S1) + (S2 + S3) of both pairs.
    const __m128d low = _mm_add_pd(_mm_unpacklo_pd(s01, t01), _mm_unpackhi_pd(s01, t01));
    const __m128d high = _mm_add_pd(_mm_unpacklo_pd(s23, t23), _mm_unpackhi_pd(s23, t23));
    _mm_storeu_pd(D + i, _mm_add_pd(low, high));
  }
  return i;
}
#endif

#if KERNELS_X86
// Four pairs at a time, each with its four lanes in one register. The tail rows go to lane 2,
// with +0.0 added to the other lanes.
KERNELS_TARGET_AVX2 Index pair_sqnorms_avx2(const double* X, Index M, const double* P, Index K,
                                            double* D, bool prefetch) {
  Index i = 0;
  for (; i + 4 <= K; i += 4) {
    if (prefetch) {
      frame::prefetch_pairs_ahead(X, M, P, K, i, 4, M);
    }
    const double* const a0 = first_column(X, M, P, i);
    const double* const b0 = second_column(X, M, P, i);
    const double* const a1 = first_column(X, M, P, i + 1);
    const double* const b1 = second_column(X, M, P, i + 1);
    const double* const a2 = first_column(X, M, P, i + 2);
    const double* const b2 = second_column(X, M, P, i + 2);
    const double* const a3 = first_column(X, M, P, i + 3);
    const double* const b3 = second_column(X, M, P, i + 3);
    __m256d s0 = _mm256_setzero_pd();
    __m256d s1 = _mm256_setzero_pd();
    __m256d s2 = _mm256_setzero_pd();
    __m256d s3 = _mm256_setzero_pd();
    Index r = 0;
    for (; r + 4 <= M; r += 4) {
      const __m256d e0 = _mm256_sub_pd(_mm256_loadu_pd(a0 + r), _mm256_loadu_pd(b0 + r));
      const __m256d e1 = _mm256_sub_pd(_mm256_loadu_pd(a1 + r), _mm256_loadu_pd(b1 + r));
      const __m256d e2 = _mm256_sub_pd(_mm256_loadu_pd(a2 + r), _mm256_loadu_pd(b2 + r));
      const __m256d e3 = _mm256_sub_pd(_mm256_loadu_pd(a3 + r), _mm256_loadu_pd(b3 + r));
      s0 = _mm256_add_pd(s0, _mm256_mul_pd(e0, e0));
      s1 = _mm256_add_pd(s1, _mm256_mul_pd(e1, e1));
      s2 = _mm256_add_pd(s2, _mm256_mul_pd(e2, e2));
      s3 = _mm256_add_pd(s3, _mm256_mul_pd(e3, e3));
    }
    for (; r < M; ++r) {
      const double e0 = a0[r] - b0[r];
      const double e1 = a1[r] - b1[r];
      const double e2 = a2[r] - b2[r];
      const double e3 = a3[r] - b3[r];
      s0 = _mm256_add_pd(s0, _mm256_set_pd(0.0, e0 * e0, 0.0, 0.0));
      s1 = _mm256_add_pd(s1, _mm256_set_pd(0.0, e1 * e1, 0.0, 0.0));
      s2 = _mm256_add_pd(s2, _mm256_set_pd(0.0, e2 * e2, 0.0, 0.0));
      s3 = _mm256_add_pd(s3, _mm256_set_pd(0.0, e3 * e3, 0.0, 0.0));
    }
    // S0 + S1 and S2 + S3 of every pair, then their sums.
    // Pair 0's S0 + S1, pair 1's S0 + S1, pair 0's S2 + S3, pair 1's S2 + S3.
    const __m256d h01 = _mm256_hadd_pd(s0, s1);
    const __m256d h23 = _mm256_hadd_pd(s2, s3);
    const __m256d low = _mm256_permute2f128_pd(h01, h23, 0x20);
    const __m256d high = _mm256_permute2f128_pd(h01, h23, 0x31);
    _mm256_storeu_pd(D + i, _mm256_add_pd(low, high));
  }
  return i;
}
#endif

}  // namespace

void pair_sqnorms(frame::Path path, const double* X, Index M, Index N, const double* P, Index K,
                  double* D) {
  const bool prefetch = frame::prefetch_pays(M, N);
  Index done = 0;  // the pairs the fast form has taken
  switch (path) {
    case frame::Path::reference:
      break;
    case frame::Path::baseline:
#if KERNELS_SSE2
      done = pair_sqnorms_sse2(X, M, P, K, D, prefetch);
#endif
      break;
    case frame::Path::avx2:
#if KERNELS_X86
      done = pair_sqnorms_avx2(X, M, P, K, D, prefetch);
#endif
      break;
  }
  for (Index i = done; i < K; ++i) {
    const Index ca = frame::one_based_position(P[2 * i]);
    const Index cb = frame::one_based_position(P[2 * i + 1]);
    D[i] = column_sqdistance(X + ca * M, X + cb * M, M);
  }
}

}  // namespace distance
