#include "distance/sqdistance.h"

#include "frame/simd.h"

namespace distance {

using frame::Index;

namespace {

// bounded_sqdistance from a sum s already formed over earlier full row groups of the same two
// columns, which a and b now address past: the same groups, tests and tail rows as from the
// start, so that a pair taken up again ends exactly as if it had never been put down.
double bounded_from(const double* a, const double* b, Index M, double s, double bound) {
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

#if defined(__GNUC__) || defined(__clang__)
#define DISTANCE_ALWAYS_INLINE __attribute__((always_inline))
#else
#define DISTANCE_ALWAYS_INLINE
#endif

// The bounded distances of many pairs with one pair per lane of a vector ("slot"): each step
// sums one row group of every slot at once, the four squares of each group added left to
// right across the transposed group, and tests every slot's sum against its bound. A slot
// whose pair stops or runs out of full groups takes the next pair; its old pair ends with the
// tail rows, one at a time. When no pair is left for a free slot, the pairs still in the
// others end one by one, from where they are. Needs M >= 4.
//
// Slots is the vector form (the lane sums and bounds) of one path:
//   Slots::kWidth           the number of slots
//   start(fill, bounds)     for every slot k in the bit set fill: sum +0.0, bound bounds[k]
//   step(a, b, r)           adds the group at rows r..r+3 of a[k] - b[k] to the sum of every
//                           slot k; returns the bit set of the slots whose sum now exceeds
//                           its bound
//   sums(out)               out[k] = the sum of slot k
template <class Slots>
DISTANCE_ALWAYS_INLINE inline void bounded_in_slots(const double* X, Index M, const double* P,
                                                    Index K, const double* T, Index first,
                                                    Index count, double* D, bool prefetch) {
  constexpr int W = Slots::kWidth;
  constexpr unsigned kAll = (1u << W) - 1;
  const Index groups = M / 4;
  const Index tail = M - 4 * groups;
  const Index end = first + count;
  Slots slots;
  const double* a[W];
  const double* b[W];
  Index pair[W];
  Index left[W];  // full row groups not yet summed
  double bound[W];
  unsigned busy = 0;
  Index next = first;
  for (;;) {
    unsigned fill = 0;
    for (int k = 0; k < W && next < end; ++k) {
      if ((busy >> k & 1u) == 0) {
        a[k] = X + frame::one_based_position(P[2 * next]) * M;
        b[k] = X + frame::one_based_position(P[2 * next + 1]) * M;
        bound[k] = T[next] + 1.0;
        left[k] = groups;
        pair[k] = next;
        if (prefetch && next + frame::kPrefetchPairs < K) {
          frame::prefetch_pair(X, M, P, next + frame::kPrefetchPairs);
        }
        ++next;
        fill |= 1u << k;
      }
    }
    slots.start(fill, bound);
    busy |= fill;
    if (busy != kAll) {
      break;
    }
    // Run until a sum passes its bound or the slot nearest its end has no full group left.
    Index run = left[0];
    for (int k = 1; k < W; ++k) {
      run = left[k] < run ? left[k] : run;
    }
    Index r = 0;
    unsigned stopped = 0;
    while (r < 4 * run) {
      stopped = slots.step(a, b, r);
      r += 4;
      if (stopped != 0) {
        break;
      }
    }
    double s[W];
    slots.sums(s);
    for (int k = 0; k < W; ++k) {
      a[k] += r;
      b[k] += r;
      left[k] -= r / 4;
      if ((stopped >> k & 1u) != 0) {
        D[pair[k] - first] = s[k];
        busy &= ~(1u << k);
      } else if (left[k] == 0) {
        D[pair[k] - first] = bounded_from(a[k], b[k], tail, s[k], bound[k]);
        busy &= ~(1u << k);
      }
    }
  }
  double s[W];
  slots.sums(s);
  for (int k = 0; k < W; ++k) {
    if ((busy >> k & 1u) != 0) {
      D[pair[k] - first] = bounded_from(a[k], b[k], 4 * left[k] + tail, s[k], bound[k]);
    }
  }
}

#if KERNELS_SSE2
// Two slots in one register.
struct Sse2Slots {
  static constexpr int kWidth = 2;
  __m128d sum = _mm_setzero_pd();
  __m128d bound = _mm_setzero_pd();

  void start(unsigned fill, const double* bounds) {
    const __m128d mask =
        _mm_castsi128_pd(_mm_set_epi64x((fill & 2u) != 0 ? -1 : 0, (fill & 1u) != 0 ? -1 : 0));
    sum = _mm_andnot_pd(mask, sum);
    bound = _mm_or_pd(_mm_and_pd(mask, _mm_loadu_pd(bounds)), _mm_andnot_pd(mask, bound));
  }

  unsigned step(const double* const* a, const double* const* b, Index r) {
    const __m128d e0 = _mm_sub_pd(_mm_loadu_pd(a[0] + r), _mm_loadu_pd(b[0] + r));
    const __m128d e1 = _mm_sub_pd(_mm_loadu_pd(a[0] + r + 2), _mm_loadu_pd(b[0] + r + 2));
    const __m128d f0 = _mm_sub_pd(_mm_loadu_pd(a[1] + r), _mm_loadu_pd(b[1] + r));
    const __m128d f1 = _mm_sub_pd(_mm_loadu_pd(a[1] + r + 2), _mm_loadu_pd(b[1] + r + 2));
    const __m128d q0 = _mm_mul_pd(e0, e0);  // rows r, r+1 of slot 0
    const __m128d q1 = _mm_mul_pd(e1, e1);  // rows r+2, r+3 of slot 0
    const __m128d p0 = _mm_mul_pd(f0, f0);
    const __m128d p1 = _mm_mul_pd(f1, f1);
    // Row j of the group of both slots in one register.
    const __m128d row0 = _mm_unpacklo_pd(q0, p0);
    const __m128d row1 = _mm_unpackhi_pd(q0, p0);
    const __m128d row2 = _mm_unpacklo_pd(q1, p1);
    const __m128d row3 = _mm_unpackhi_pd(q1, p1);
    const __m128d g = _mm_add_pd(_mm_add_pd(_mm_add_pd(row0, row1), row2), row3);
    sum = _mm_add_pd(sum, g);
    return static_cast<unsigned>(_mm_movemask_pd(_mm_cmpgt_pd(sum, bound)));
  }

  void sums(double* out) const { _mm_storeu_pd(out, sum); }
};

void bounded_pairs_sse2(const double* X, Index M, const double* P, Index K, const double* T,
                        Index first, Index count, double* D, bool prefetch) {
  bounded_in_slots<Sse2Slots>(X, M, P, K, T, first, count, D, prefetch);
}
#endif

#if KERNELS_X86
// Four slots in one register.
struct Avx2Slots {
  static constexpr int kWidth = 4;
  __m256d sum;
  __m256d bound;

  KERNELS_TARGET_AVX2 Avx2Slots() : sum(_mm256_setzero_pd()), bound(_mm256_setzero_pd()) {}

  KERNELS_TARGET_AVX2 void start(unsigned fill, const double* bounds) {
    const __m256i bit = _mm256_set_epi64x(8, 4, 2, 1);
    const __m256d mask = _mm256_castsi256_pd(
        _mm256_cmpeq_epi64(_mm256_and_si256(_mm256_set1_epi64x(fill), bit), bit));
    sum = _mm256_blendv_pd(sum, _mm256_setzero_pd(), mask);
    bound = _mm256_blendv_pd(bound, _mm256_loadu_pd(bounds), mask);
  }

  KERNELS_TARGET_AVX2 unsigned step(const double* const* a, const double* const* b, Index r) {
    const __m256d e0 = _mm256_sub_pd(_mm256_loadu_pd(a[0] + r), _mm256_loadu_pd(b[0] + r));
    const __m256d e1 = _mm256_sub_pd(_mm256_loadu_pd(a[1] + r), _mm256_loadu_pd(b[1] + r));
    const __m256d e2 = _mm256_sub_pd(_mm256_loadu_pd(a[2] + r), _mm256_loadu_pd(b[2] + r));
    const __m256d e3 = _mm256_sub_pd(_mm256_loadu_pd(a[3] + r), _mm256_loadu_pd(b[3] + r));
    const __m256d q0 = _mm256_mul_pd(e0, e0);
    const __m256d q1 = _mm256_mul_pd(e1, e1);
    const __m256d q2 = _mm256_mul_pd(e2, e2);
    const __m256d q3 = _mm256_mul_pd(e3, e3);
    // Transposed: row j of the group of the four slots in one register.
    const __m256d t0 = _mm256_unpacklo_pd(q0, q1);  // q0[0] q1[0] q0[2] q1[2]
    const __m256d t1 = _mm256_unpackhi_pd(q0, q1);  // q0[1] q1[1] q0[3] q1[3]
    const __m256d t2 = _mm256_unpacklo_pd(q2, q3);
    const __m256d t3 = _mm256_unpackhi_pd(q2, q3);
    const __m256d row0 = _mm256_permute2f128_pd(t0, t2, 0x20);
    const __m256d row1 = _mm256_permute2f128_pd(t1, t3, 0x20);
    const __m256d row2 = _mm256_permute2f128_pd(t0, t2, 0x31);
    const __m256d row3 = _mm256_permute2f128_pd(t1, t3, 0x31);
    const __m256d g = _mm256_add_pd(_mm256_add_pd(_mm256_add_pd(row0, row1), row2), row3);
    sum = _mm256_add_pd(sum, g);
    return static_cast<unsigned>(_mm256_movemask_pd(_mm256_cmp_pd(sum, bound, _CMP_GT_OQ)));
  }

  KERNELS_TARGET_AVX2 void sums(double* out) const { _mm256_storeu_pd(out, sum); }
};

KERNELS_TARGET_AVX2 void bounded_pairs_avx2(const double* X, Index M, const double* P, Index K,
                                            const double* T, Index first, Index count, double* D,
                                            bool prefetch) {
  bounded_in_slots<Avx2Slots>(X, M, P, K, T, first, count, D, prefetch);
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
  return bounded_from(a, b, M, 0.0, bound);
}

void bounded_pair_sqdistances(frame::Path path, const double* X, Index M, Index N, const double* P,
                              Index K, const double* T, Index first, Index count, double* D) {
  // Without a full row group there is no test to keep apart, and nothing to gain.
  if (M >= 4 && count > 0) {
    const bool prefetch = frame::prefetch_pays(M, N);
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
