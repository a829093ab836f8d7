#include "distance/pair_sqnorms.h"

#include "distance/sqdistance.h"
#include "frame/simd.h"

namespace distance {

using frame::Index;

namespace {

// The fast forms take Block::kPairs pairs at a time, through Block:
//   Block(a, b)   the pairs' columns a[k] and b[k], every lane sum +0.0
//   group(r)      rows r..r+3 added to the lane sums of every pair
//   tail(r)       tail row r added to lane 2 of every pair, +0.0 to the other lanes (a lane sum
//                 is never -0.0, so that changes no bit)
//   store(out)    out[k] = (S0 + S1) + (S2 + S3) of pair k
// Returns the first pair left over.
template <class Block>
KERNELS_ALWAYS_INLINE inline Index pair_sqnorms_blocks(const double* X, Index M, const double* P,
                                                       Index K, double* D, bool prefetch) {
  constexpr int kPairs = Block::kPairs;
  Index i = 0;
  for (; i + kPairs <= K; i += kPairs) {
    if (prefetch) {
      frame::prefetch_pairs_ahead(X, M, P, K, i, kPairs, M);
    }
    const double* a[kPairs];
    const double* b[kPairs];
    frame::pair_columns(X, M, P, i, kPairs, a, b);
    Block block(a, b);
    Index r = 0;
    for (; r + 4 <= M; r += 4) {
      block.group(r);
    }
    for (; r < M; ++r) {
      block.tail(r);
    }
    block.store(D + i);
  }
  return i;
}

#if KERNELS_SSE2
// Two pairs, each with its lanes 0, 1 in one register and its lanes 2, 3 in another.
struct Sse2Block {
  static constexpr int kPairs = 2;
  const double* const* a;
  const double* const* b;
  __m128d s01 = _mm_setzero_pd();
  __m128d s23 = _mm_setzero_pd();
  __m128d t01 = _mm_setzero_pd();
  __m128d t23 = _mm_setzero_pd();

  Sse2Block(const double* const* a_columns, const double* const* b_columns)
      : a(a_columns), b(b_columns) {}

  void group(Index r) {
    const __m128d e01 = _mm_sub_pd(_mm_loadu_pd(a[0] + r), _mm_loadu_pd(b[0] + r));
    const __m128d e23 = _mm_sub_pd(_mm_loadu_pd(a[0] + r + 2), _mm_loadu_pd(b[0] + r + 2));
    const __m128d f01 = _mm_sub_pd(_mm_loadu_pd(a[1] + r), _mm_loadu_pd(b[1] + r));
    const __m128d f23 = _mm_sub_pd(_mm_loadu_pd(a[1] + r + 2), _mm_loadu_pd(b[1] + r + 2));
    s01 = _mm_add_pd(s01, _mm_mul_pd(e01, e01));
    s23 = _mm_add_pd(s23, _mm_mul_pd(e23, e23));
    t01 = _mm_add_pd(t01, _mm_mul_pd(f01, f01));
    t23 = _mm_add_pd(t23, _mm_mul_pd(f23, f23));
  }

  // Lane 2 is the low half of the second register.
  void tail(Index r) {
    const double e = a[0][r] - b[0][r];
    const double f = a[1][r] - b[1][r];
    s23 = _mm_add_pd(s23, _mm_set_sd(e * e));
    t23 = _mm_add_pd(t23, _mm_set_sd(f * f));
  }

  void store(double* out) const {
    const __m128d low = _mm_add_pd(_mm_unpacklo_pd(s01, t01), _mm_unpackhi_pd(s01, t01));
    const __m128d high = _mm_add_pd(_mm_unpacklo_pd(s23, t23), _mm_unpackhi_pd(s23, t23));
    _mm_storeu_pd(out, _mm_add_pd(low, high));
  }
};

Index pair_sqnorms_sse2(const double* X, Index M, const double* P, Index K, double* D,
                        bool prefetch) {
  return pair_sqnorms_blocks<Sse2Block>(X, M, P, K, D, prefetch);
}
#endif

#if KERNELS_X86
// Four pairs, each with its four lanes in one register.
struct Avx2Block {
  static constexpr int kPairs = 4;
  const double* const* a;
  const double* const* b;
  __m256d s[4];

  KERNELS_TARGET_AVX2 Avx2Block(const double* const* a_columns, const double* const* b_columns)
      : a(a_columns), b(b_columns) {
    for (int k = 0; k < 4; ++k) {
      s[k] = _mm256_setzero_pd();
    }
  }

  KERNELS_TARGET_AVX2 void group(Index r) {
    __m256d e[4];
    frame::differences_avx2(a, b, r, e);
    for (int k = 0; k < 4; ++k) {
      s[k] = _mm256_add_pd(s[k], _mm256_mul_pd(e[k], e[k]));
    }
  }

  KERNELS_TARGET_AVX2 void tail(Index r) {
    for (int k = 0; k < 4; ++k) {
      const double e = a[k][r] - b[k][r];
      s[k] = _mm256_add_pd(s[k], _mm256_set_pd(0.0, e * e, 0.0, 0.0));
    }
  }

  // S0 + S1 and S2 + S3 of every pair, then their sums.
  KERNELS_TARGET_AVX2 void store(double* out) const {
    // Pair 0's S0 + S1, pair 1's S0 + S1, pair 0's S2 + S3, pair 1's S2 + S3.
    const __m256d h01 = _mm256_hadd_pd(s[0], s[1]);
    const __m256d h23 = _mm256_hadd_pd(s[2], s[3]);
    const __m256d low = _mm256_permute2f128_pd(h01, h23, 0x20);
    const __m256d high = _mm256_permute2f128_pd(h01, h23, 0x31);
    _mm256_storeu_pd(out, _mm256_add_pd(low, high));
  }
};

KERNELS_TARGET_AVX2 Index pair_sqnorms_avx2(const double* X, Index M, const double* P, Index K,
                                            double* D, bool prefetch) {
  return pair_sqnorms_blocks<Avx2Block>(X, M, P, K, D, prefetch);
}
#endif

}  // namespace

void pair_sqnorms(frame::Path path, const double* X, Index M, Index N, const double* P, Index K,
                  double* D) {
  [[maybe_unused]] const bool prefetch = frame::prefetch_pays(M, N);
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
