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
namespace sse2 {
#include "select/overshoot_groups.h"
}  // namespace sse2

template <bool kAnchorwise>
void overshoot_sse2(const double* A, Index MA, Index NA, const double* B, Index MB, const double* R,
                    Index L, double* totals) {
  sse2::overshoot_groups<Sse2, kAnchorwise>(A, MA, NA, B, MB, R, L, totals);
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
KERNELS_BEGIN_AVX2
namespace avx2 {
#include "select/overshoot_groups.h"
}  // namespace avx2
KERNELS_END_AVX2

template <bool kAnchorwise>
void overshoot_avx2(const double* A, Index MA, Index NA, const double* B, Index MB, const double* R,
                    Index L, double* totals) {
  avx2::overshoot_groups<Avx2, kAnchorwise>(A, MA, NA, B, MB, R, L, totals);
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
