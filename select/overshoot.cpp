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

KERNELS_BEGIN_LANE_TEMPLATES

// The fast form over the registers of one path, kWidth lanes each, four registers at a time:
//   load(p), store(p, v)         aligned, kWidth doubles
//   broadcast(p)                 *p in every lane
//   fold(b, a, total)            total = b > a ? (b + total) - a : total, in each lane
//   fold_rows(c, s, a, total)    rows s..s+kWidth-1 of the columns c[0..kWidth-1] folded into
//                                total, row by row, lane l taking column c[l]
//   fold_row(c, s, a, total)     row s of the columns c[0..kWidth-1] folded into total
template <class Vectors, bool kAnchorwise>
inline void overshoot_group(const double* A, Index MA, const double* B, Index MB, const double* R,
                            Index L, Index first, Index columns, double* totals) {
  constexpr int kWidth = Vectors::kWidth;
  Lanes<4 * kWidth> lanes(kAnchorwise ? nullptr : B, MB, totals, first, columns);
  const double* const* c = lanes.values;
  auto t0 = Vectors::load(lanes.lane);
  auto t1 = Vectors::load(lanes.lane + kWidth);
  auto t2 = Vectors::load(lanes.lane + 2 * kWidth);
  auto t3 = Vectors::load(lanes.lane + 3 * kWidth);
  for (Index j = 0; j < L; ++j) {
    lanes.anchors(A, MA, R[j]);
    const auto a0 = Vectors::load(lanes.lane);
    const auto a1 = Vectors::load(lanes.lane + kWidth);
    const auto a2 = Vectors::load(lanes.lane + 2 * kWidth);
    const auto a3 = Vectors::load(lanes.lane + 3 * kWidth);
    if (kAnchorwise) {
      const double* column = B + j * MB;
      for (Index s = 0; s < MB; ++s) {
        const auto b = Vectors::broadcast(column + s);
        t0 = Vectors::fold(b, a0, t0);
        t1 = Vectors::fold(b, a1, t1);
        t2 = Vectors::fold(b, a2, t2);
        t3 = Vectors::fold(b, a3, t3);
      }
      continue;
    }
    Index s = 0;
    for (; s + kWidth <= MB; s += kWidth) {
      t0 = Vectors::fold_rows(c, s, a0, t0);
      t1 = Vectors::fold_rows(c + kWidth, s, a1, t1);
      t2 = Vectors::fold_rows(c + 2 * kWidth, s, a2, t2);
      t3 = Vectors::fold_rows(c + 3 * kWidth, s, a3, t3);
    }
    for (; s < MB; ++s) {
      t0 = Vectors::fold_row(c, s, a0, t0);
      t1 = Vectors::fold_row(c + kWidth, s, a1, t1);
      t2 = Vectors::fold_row(c + 2 * kWidth, s, a2, t2);
      t3 = Vectors::fold_row(c + 3 * kWidth, s, a3, t3);
    }
  }
  Vectors::store(lanes.lane, t0);
  Vectors::store(lanes.lane + kWidth, t1);
  Vectors::store(lanes.lane + 2 * kWidth, t2);
  Vectors::store(lanes.lane + 3 * kWidth, t3);
  lanes.store(totals);
}

template <class Vectors, bool kAnchorwise>
inline void overshoot_groups(const double* A, Index MA, Index NA, const double* B, Index MB,
                             const double* R, Index L, double* totals) {
  for (Index i = 0; i < NA; i += 4 * Vectors::kWidth) {
    overshoot_group<Vectors, kAnchorwise>(A, MA, B, MB, R, L, i, NA - i, totals);
  }
}

#if KERNELS_SSE2
struct Sse2 {
  static constexpr int kWidth = 2;
  static __m128d load(const double* p) { return _mm_load_pd(p); }
  static void store(double* p, __m128d v) { _mm_store_pd(p, v); }
  static __m128d broadcast(const double* p) { return _mm_set1_pd(*p); }

  static __m128d fold(__m128d b, __m128d a, __m128d total) {
    const __m128d above = _mm_cmpgt_pd(b, a);
    const __m128d folded = _mm_sub_pd(_mm_add_pd(b, total), a);
    return _mm_or_pd(_mm_and_pd(above, folded), _mm_andnot_pd(above, total));
  }

  // One vector per row.
  static __m128d fold_rows(const double* const* c, Index s, __m128d a, __m128d total) {
    const __m128d c0 = _mm_loadu_pd(c[0] + s);
    const __m128d c1 = _mm_loadu_pd(c[1] + s);
    total = fold(_mm_unpacklo_pd(c0, c1), a, total);
    return fold(_mm_unpackhi_pd(c0, c1), a, total);
  }

  static __m128d fold_row(const double* const* c, Index s, __m128d a, __m128d total) {
    return fold(_mm_set_pd(c[1][s], c[0][s]), a, total);
  }
};

// Eight columns at a time, in four vectors of two.
template <bool kAnchorwise>
KERNELS_FLATTEN void overshoot_sse2(const double* A, Index MA, Index NA, const double* B, Index MB,
                                    const double* R, Index L, double* totals) {
  overshoot_groups<Sse2, kAnchorwise>(A, MA, NA, B, MB, R, L, totals);
}
#endif

#if KERNELS_X86
struct Avx2 {
  static constexpr int kWidth = 4;
  KERNELS_TARGET_AVX2 static __m256d load(const double* p) { return _mm256_load_pd(p); }
  KERNELS_TARGET_AVX2 static void store(double* p, __m256d v) { _mm256_store_pd(p, v); }
  KERNELS_TARGET_AVX2 static __m256d broadcast(const double* p) { return _mm256_broadcast_sd(p); }

  KERNELS_TARGET_AVX2 static __m256d fold(__m256d b, __m256d a, __m256d total) {
    const __m256d above = _mm256_cmp_pd(b, a, _CMP_GT_OQ);
    return _mm256_blendv_pd(total, _mm256_sub_pd(_mm256_add_pd(b, total), a), above);
  }

  // Two rows s, s + 1 of columns 0 and 2 (pair 0) or of columns 1 and 3 (pair 1) of c[0..3]:
  // rows s and s + 1 of column p in the low half, of column p + 2 in the high half.
  KERNELS_TARGET_AVX2 static __m256d two_rows(const double* const* c, int pair, Index s) {
    return _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(c[pair] + s)),
                                _mm_loadu_pd(c[pair + 2] + s), 1);
  }

  // The four rows turned into one vector per row.
  KERNELS_TARGET_AVX2 static __m256d fold_rows(const double* const* c, Index s, __m256d a,
                                               __m256d total) {
    const __m256d upper0 = two_rows(c, 0, s);
    const __m256d upper1 = two_rows(c, 1, s);
    const __m256d lower0 = two_rows(c, 0, s + 2);
    const __m256d lower1 = two_rows(c, 1, s + 2);
    total = fold(_mm256_unpacklo_pd(upper0, upper1), a, total);
    total = fold(_mm256_unpackhi_pd(upper0, upper1), a, total);
    total = fold(_mm256_unpacklo_pd(lower0, lower1), a, total);
    return fold(_mm256_unpackhi_pd(lower0, lower1), a, total);
  }

  KERNELS_TARGET_AVX2 static __m256d fold_row(const double* const* c, Index s, __m256d a,
                                              __m256d total) {
    return fold(_mm256_setr_pd(c[0][s], c[1][s], c[2][s], c[3][s]), a, total);
  }
};

// Sixteen columns at a time, in four vectors of four.
template <bool kAnchorwise>
KERNELS_TARGET_AVX2 KERNELS_FLATTEN void overshoot_avx2(const double* A, Index MA, Index NA,
                                                        const double* B, Index MB, const double* R,
                                                        Index L, double* totals) {
  overshoot_groups<Avx2, kAnchorwise>(A, MA, NA, B, MB, R, L, totals);
}
#endif

KERNELS_END_LANE_TEMPLATES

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
