#include "select/overshoot.h"

#include <limits>

#include "frame/simd.h"

namespace selection {
namespace {

using frame::Index;

// One anchor against one contiguous column of values, each qualifying term folded in as
// (b + total) - a.
double fold_overshoot(const double* values, Index count, double a, double total) {
  for (Index s = 0; s < count; ++s) {
    const double b = values[s];
    if (b > a) {
      total = (b + total) - a;
    }
  }
  return total;
}

void overshoot_reference(bool anchorwise, const double* A, Index MA, Index NA, const double* B,
                         Index MB, const double* R, Index L, double* totals) {
  for (Index i = 0; i < NA; ++i) {
    const Index offset = i * MA;
    double total = totals[i];
    for (Index j = 0; j < L; ++j) {
      const double* values = anchorwise ? B + j * MB : B + i * MB;
      total = fold_overshoot(values, MB, A[anchor_position(offset, R[j])], total);
    }
    totals[i] = total;
  }
}

// The fast forms keep every column's total in its own vector lane, kWidth columns from `first`
// on at a time. Each lane folds in its terms exactly as fold_overshoot() does, anchors in order
// and rows from the top, with the condition as a select instead of a branch; only independent
// totals run side by side. Lanes past the last column hold a total of 0 that is never stored,
// a NaN anchor (so that no term enters) and the values of the last real column.
template <int kWidth>
struct Lanes {
  alignas(32) double lane[kWidth];  // totals on entry and exit, anchors in between
  const double* values[kWidth];     // overshoot_columnwise: each lane's column of B
  Index first;
  Index count;

  // B is null for overshoot_anchorwise, whose lanes share one column of values.
  Lanes(const double* B, Index MB, const double* totals, Index first_column, Index columns)
      : first(first_column), count(columns < kWidth ? columns : kWidth) {
    for (int l = 0; l < kWidth; ++l) {
      lane[l] = l < count ? totals[first + l] : 0.0;
      values[l] = B == nullptr ? nullptr : B + (first + (l < count ? l : count - 1)) * MB;
    }
  }

  // The lanes' anchors of anchor row x.
  void anchors(const double* A, Index MA, double x) {
    for (int l = 0; l < kWidth; ++l) {
      lane[l] = l < count ? A[anchor_position((first + l) * MA, x)]
                          : std::numeric_limits<double>::quiet_NaN();
    }
  }

  void store(double* totals) const {
    for (Index l = 0; l < count; ++l) {
      totals[first + l] = lane[l];
    }
  }
};

#if KERNELS_SSE2
// total = b > a ? (b + total) - a : total, in each of two lanes.
inline __m128d fold_sse2(__m128d b, __m128d a, __m128d total) {
  const __m128d above = _mm_cmpgt_pd(b, a);
  const __m128d folded = _mm_sub_pd(_mm_add_pd(b, total), a);
  return _mm_or_pd(_mm_and_pd(above, folded), _mm_andnot_pd(above, total));
}

// Rows s and s + 1 of the two columns c[0], c[1], one vector per row, folded into total.
inline __m128d fold_two_rows_sse2(const double* const* c, Index s, __m128d a, __m128d total) {
  const __m128d c0 = _mm_loadu_pd(c[0] + s);
  const __m128d c1 = _mm_loadu_pd(c[1] + s);
  total = fold_sse2(_mm_unpacklo_pd(c0, c1), a, total);
  return fold_sse2(_mm_unpackhi_pd(c0, c1), a, total);
}

// Row s of the two columns c[0], c[1] folded into total.
inline __m128d fold_row_sse2(const double* const* c, Index s, __m128d a, __m128d total) {
  return fold_sse2(_mm_set_pd(c[1][s], c[0][s]), a, total);
}

// Eight columns from `first` on, in four vectors of two.
template <bool kAnchorwise>
void overshoot_group_sse2(const double* A, Index MA, const double* B, Index MB, const double* R,
                          Index L, Index first, Index columns, double* totals) {
  Lanes<8> lanes(kAnchorwise ? nullptr : B, MB, totals, first, columns);
  const double* const* c = lanes.values;
  __m128d t0 = _mm_load_pd(lanes.lane);
  __m128d t1 = _mm_load_pd(lanes.lane + 2);
  __m128d t2 = _mm_load_pd(lanes.lane + 4);
  __m128d t3 = _mm_load_pd(lanes.lane + 6);
  for (Index j = 0; j < L; ++j) {
    lanes.anchors(A, MA, R[j]);
    const __m128d a0 = _mm_load_pd(lanes.lane);
    const __m128d a1 = _mm_load_pd(lanes.lane + 2);
    const __m128d a2 = _mm_load_pd(lanes.lane + 4);
    const __m128d a3 = _mm_load_pd(lanes.lane + 6);
    if (kAnchorwise) {
      const double* column = B + j * MB;
      for (Index s = 0; s < MB; ++s) {
        const __m128d b = _mm_set1_pd(column[s]);
        t0 = fold_sse2(b, a0, t0);
        t1 = fold_sse2(b, a1, t1);
        t2 = fold_sse2(b, a2, t2);
        t3 = fold_sse2(b, a3, t3);
      }
      continue;
    }
    Index s = 0;
    for (; s + 2 <= MB; s += 2) {
      t0 = fold_two_rows_sse2(c, s, a0, t0);
      t1 = fold_two_rows_sse2(c + 2, s, a1, t1);
      t2 = fold_two_rows_sse2(c + 4, s, a2, t2);
      t3 = fold_two_rows_sse2(c + 6, s, a3, t3);
    }
    for (; s < MB; ++s) {
      t0 = fold_row_sse2(c, s, a0, t0);
      t1 = fold_row_sse2(c + 2, s, a1, t1);
      t2 = fold_row_sse2(c + 4, s, a2, t2);
      t3 = fold_row_sse2(c + 6, s, a3, t3);
    }
  }
  _mm_store_pd(lanes.lane, t0);
  _mm_store_pd(lanes.lane + 2, t1);
  _mm_store_pd(lanes.lane + 4, t2);
  _mm_store_pd(lanes.lane + 6, t3);
  lanes.store(totals);
}

template <bool kAnchorwise>
void overshoot_sse2(const double* A, Index MA, Index NA, const double* B, Index MB, const double* R,
                    Index L, double* totals) {
  for (Index i = 0; i < NA; i += 8) {
    overshoot_group_sse2<kAnchorwise>(A, MA, B, MB, R, L, i, NA - i, totals);
  }
}
#endif

#if KERNELS_X86
// total = b > a ? (b + total) - a : total, in each of four lanes.
KERNELS_TARGET_AVX2 inline __m256d fold_avx2(__m256d b, __m256d a, __m256d total) {
  const __m256d above = _mm256_cmp_pd(b, a, _CMP_GT_OQ);
  return _mm256_blendv_pd(total, _mm256_sub_pd(_mm256_add_pd(b, total), a), above);
}

// Two rows s, s + 1 of columns 0 and 2 (pair 0) or of columns 1 and 3 (pair 1) of c[0..3]: rows
// s and s + 1 of column p in the low half, of column p + 2 in the high half.
KERNELS_TARGET_AVX2 inline __m256d two_rows_avx2(const double* const* c, int pair, Index s) {
  return _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(c[pair] + s)),
                              _mm_loadu_pd(c[pair + 2] + s), 1);
}

// Rows s..s+3 of the four columns c[0..3], turned into one vector per row, folded into total.
KERNELS_TARGET_AVX2 inline __m256d fold_four_rows_avx2(const double* const* c, Index s, __m256d a,
                                                       __m256d total) {
  const __m256d upper0 = two_rows_avx2(c, 0, s);
  const __m256d upper1 = two_rows_avx2(c, 1, s);
  const __m256d lower0 = two_rows_avx2(c, 0, s + 2);
  const __m256d lower1 = two_rows_avx2(c, 1, s + 2);
  total = fold_avx2(_mm256_unpacklo_pd(upper0, upper1), a, total);
  total = fold_avx2(_mm256_unpackhi_pd(upper0, upper1), a, total);
  total = fold_avx2(_mm256_unpacklo_pd(lower0, lower1), a, total);
  return fold_avx2(_mm256_unpackhi_pd(lower0, lower1), a, total);
}

// Row s of the four columns c[0..3] folded into total.
KERNELS_TARGET_AVX2 inline __m256d fold_row_avx2(const double* const* c, Index s, __m256d a,
                                                 __m256d total) {
  return fold_avx2(_mm256_setr_pd(c[0][s], c[1][s], c[2][s], c[3][s]), a, total);
}

// Sixteen columns from `first` on, in four vectors of four.
template <bool kAnchorwise>
KERNELS_TARGET_AVX2 void overshoot_group_avx2(const double* A, Index MA, const double* B, Index MB,
                                              const double* R, Index L, Index first, Index columns,
                                              double* totals) {
  Lanes<16> lanes(kAnchorwise ? nullptr : B, MB, totals, first, columns);
  const double* const* c = lanes.values;
  __m256d t0 = _mm256_load_pd(lanes.lane);
  __m256d t1 = _mm256_load_pd(lanes.lane + 4);
  __m256d t2 = _mm256_load_pd(lanes.lane + 8);
  __m256d t3 = _mm256_load_pd(lanes.lane + 12);
  for (Index j = 0; j < L; ++j) {
    lanes.anchors(A, MA, R[j]);
    const __m256d a0 = _mm256_load_pd(lanes.lane);
    const __m256d a1 = _mm256_load_pd(lanes.lane + 4);
    const __m256d a2 = _mm256_load_pd(lanes.lane + 8);
    const __m256d a3 = _mm256_load_pd(lanes.lane + 12);
    if (kAnchorwise) {
      const double* column = B + j * MB;
      for (Index s = 0; s < MB; ++s) {
        const __m256d b = _mm256_broadcast_sd(column + s);
        t0 = fold_avx2(b, a0, t0);
        t1 = fold_avx2(b, a1, t1);
        t2 = fold_avx2(b, a2, t2);
        t3 = fold_avx2(b, a3, t3);
      }
      continue;
    }
    Index s = 0;
    for (; s + 4 <= MB; s += 4) {
      t0 = fold_four_rows_avx2(c, s, a0, t0);
      t1 = fold_four_rows_avx2(c + 4, s, a1, t1);
      t2 = fold_four_rows_avx2(c + 8, s, a2, t2);
      t3 = fold_four_rows_avx2(c + 12, s, a3, t3);
    }
    for (; s < MB; ++s) {
      t0 = fold_row_avx2(c, s, a0, t0);
      t1 = fold_row_avx2(c + 4, s, a1, t1);
      t2 = fold_row_avx2(c + 8, s, a2, t2);
      t3 = fold_row_avx2(c + 12, s, a3, t3);
    }
  }
  _mm256_store_pd(lanes.lane, t0);
  _mm256_store_pd(lanes.lane + 4, t1);
  _mm256_store_pd(lanes.lane + 8, t2);
  _mm256_store_pd(lanes.lane + 12, t3);
  lanes.store(totals);
}

template <bool kAnchorwise>
KERNELS_TARGET_AVX2 void overshoot_avx2(const double* A, Index MA, Index NA, const double* B,
                                        Index MB, const double* R, Index L, double* totals) {
  for (Index i = 0; i < NA; i += 16) {
    overshoot_group_avx2<kAnchorwise>(A, MA, B, MB, R, L, i, NA - i, totals);
  }
}
#endif

// Without SSE2 the baseline is the reference loop.
template <bool kAnchorwise>
void overshoot_baseline(const double* A, Index MA, Index NA, const double* B, Index MB,
                        const double* R, Index L, double* totals) {
#if KERNELS_SSE2
  overshoot_sse2<kAnchorwise>(A, MA, NA, B, MB, R, L, totals);
#else
  overshoot_reference(kAnchorwise, A, MA, NA, B, MB, R, L, totals);
#endif
}

template <bool kAnchorwise>
void overshoot(frame::Path path, const double* A, Index MA, Index NA, const double* B, Index MB,
               const double* R, Index L, double* totals) {
  switch (path) {
    case frame::Path::reference:
      overshoot_reference(kAnchorwise, A, MA, NA, B, MB, R, L, totals);
      return;
    case frame::Path::baseline:
      overshoot_baseline<kAnchorwise>(A, MA, NA, B, MB, R, L, totals);
      return;
    case frame::Path::avx2:
#if KERNELS_X86
      overshoot_avx2<kAnchorwise>(A, MA, NA, B, MB, R, L, totals);
#else
      overshoot_baseline<kAnchorwise>(A, MA, NA, B, MB, R, L, totals);
#endif
      return;
  }
}

}  // namespace

void overshoot_columnwise(frame::Path path, const double* A, Index MA, Index NA, const double* B,
                          Index MB, const double* R, Index L, double* totals) {
  overshoot<false>(path, A, MA, NA, B, MB, R, L, totals);
}

void overshoot_anchorwise(frame::Path path, const double* A, Index MA, Index NA, const double* B,
                          Index MB, const double* R, Index L, double* totals) {
  overshoot<true>(path, A, MA, NA, B, MB, R, L, totals);
}

}  // namespace selection
