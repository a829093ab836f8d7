// The gateways' index checks as one pass of double comparisons.
//
// An index is valid when truncates_into(y, lo, hi) holds for y = x or y = x - 1.0. For lo of 0
// or 1 that is exactly low <= y < high for two doubles low and high: truncation toward zero is
// monotonic, so trunc(y) >= 1 exactly when y >= 1, trunc(y) >= 0 exactly when y > -1, and
// trunc(y) <= hi exactly when y < hi + 1. No conversion to an integer is needed, and a NaN
// fails both comparisons. The pass compares every value without a branch and, on the vector
// paths, several at a time; only when it fails does a gateway look for the first offending
// value, for its message.
#ifndef FRAME_INDEX_SCAN_H
#define FRAME_INDEX_SCAN_H

#include <cmath>
#include <limits>

#include "frame/dispatch.h"
#include "frame/index.h"
#include "frame/simd.h"

namespace frame {

// The doubles y with low <= y < high.
struct IndexBounds {
  double low;
  double high;
};

namespace detail {

// The smallest double not below n, for 0 < n <= 2^62.
inline double double_not_below(Index n) {
  double d = static_cast<double>(n);  // the nearest double, at most 2^62
  if (static_cast<Index>(d) < n) {
    d = std::nextafter(d, std::numeric_limits<double>::infinity());
  }
  return d;
}

}  // namespace detail

// The bounds of the doubles y with truncates_into(y, lo, hi), for lo of 0 or 1.
inline IndexBounds truncation_bounds(Index lo, Index hi) {
  constexpr Index kLargest = (Index{1} << 62) - 1;  // truncates_into rejects 2^62 and beyond
  if (hi < lo) {
    return IndexBounds{1.0, 0.0};  // no double at all
  }
  // y > -1 is y >= the next double above -1. hi + 1 may have no double of its own: the next
  // one above it bounds the same doubles.
  const double low = lo >= 1 ? 1.0 : std::nextafter(-1.0, 0.0);
  const double high = hi >= kLargest ? 4611686018427387904.0 : detail::double_not_below(hi + 1);
  return IndexBounds{low, high};
}

// What one pass over values[0], values[stride], ... found: whether every y = value - shift lies
// within the bounds, and the largest y (-Inf for no values; of use only when all lie within).
struct IndexScan {
  bool within;
  double largest;
};

namespace detail {

inline IndexScan scan_indices_plain(const double* values, Index count, Index stride, double shift,
                                    IndexBounds b) {
  bool within = true;
  double largest = -std::numeric_limits<double>::infinity();
  for (Index i = 0; i < count; ++i) {
    const double y = values[i * stride] - shift;
    within = within & (y >= b.low) & (y < b.high);
    largest = y > largest ? y : largest;
  }
  return IndexScan{within, largest};
}

#if KERNELS_SSE2
inline IndexScan scan_indices_sse2(const double* values, Index count, Index stride, double shift,
                                   IndexBounds b) {
  if (stride != 1 && stride != 2) {
    return scan_indices_plain(values, count, stride, shift, b);
  }
  const __m128d s = _mm_set1_pd(shift);
  const __m128d low = _mm_set1_pd(b.low);
  const __m128d high = _mm_set1_pd(b.high);
  __m128d ok = _mm_cmpeq_pd(s, s);
  __m128d largest = _mm_set1_pd(-std::numeric_limits<double>::infinity());
  Index i = 0;
  if (stride == 1) {
    for (; i + 2 <= count; i += 2) {
      const __m128d y = _mm_sub_pd(_mm_loadu_pd(values + i), s);
      ok = _mm_and_pd(ok, _mm_and_pd(_mm_cmpge_pd(y, low), _mm_cmplt_pd(y, high)));
      largest = _mm_max_pd(largest, y);
    }
  } else {
    // Two loads of two values each; the even ones are the indices. The last index is left to
    // the plain loop, so nothing past it is read.
    for (; i + 2 < count; i += 2) {
      const __m128d x =
          _mm_unpacklo_pd(_mm_loadu_pd(values + 2 * i), _mm_loadu_pd(values + 2 * i + 2));
      const __m128d y = _mm_sub_pd(x, s);
      ok = _mm_and_pd(ok, _mm_and_pd(_mm_cmpge_pd(y, low), _mm_cmplt_pd(y, high)));
      largest = _mm_max_pd(largest, y);
    }
  }
  const IndexScan rest = scan_indices_plain(values + i * stride, count - i, stride, shift, b);
  double lanes[2];
  _mm_storeu_pd(lanes, largest);
  double top = lanes[0] > lanes[1] ? lanes[0] : lanes[1];
  top = rest.largest > top ? rest.largest : top;
  return IndexScan{_mm_movemask_pd(ok) == 3 && rest.within, top};
}
#endif

#if KERNELS_X86
KERNELS_TARGET_AVX2 inline IndexScan scan_indices_avx2(const double* values, Index count,
                                                       Index stride, double shift, IndexBounds b) {
  if (stride != 1 && stride != 2) {
    return scan_indices_plain(values, count, stride, shift, b);
  }
  const __m256d s = _mm256_set1_pd(shift);
  const __m256d low = _mm256_set1_pd(b.low);
  const __m256d high = _mm256_set1_pd(b.high);
  __m256d ok = _mm256_cmp_pd(s, s, _CMP_EQ_OQ);
  __m256d largest = _mm256_set1_pd(-std::numeric_limits<double>::infinity());
  Index i = 0;
  if (stride == 1) {
    for (; i + 4 <= count; i += 4) {
      const __m256d y = _mm256_sub_pd(_mm256_loadu_pd(values + i), s);
      ok = _mm256_and_pd(
          ok, _mm256_and_pd(_mm256_cmp_pd(y, low, _CMP_GE_OQ), _mm256_cmp_pd(y, high, _CMP_LT_OQ)));
      largest = _mm256_max_pd(largest, y);
    }
  } else {
    // As in the SSE2 form: four indices from two loads, the last index left to the plain loop.
    for (; i + 4 < count; i += 4) {
      const __m256d x =
          _mm256_unpacklo_pd(_mm256_loadu_pd(values + 2 * i), _mm256_loadu_pd(values + 2 * i + 4));
      const __m256d y = _mm256_sub_pd(x, s);
      ok = _mm256_and_pd(
          ok, _mm256_and_pd(_mm256_cmp_pd(y, low, _CMP_GE_OQ), _mm256_cmp_pd(y, high, _CMP_LT_OQ)));
      largest = _mm256_max_pd(largest, y);
    }
  }
  const IndexScan rest = scan_indices_plain(values + i * stride, count - i, stride, shift, b);
  double lanes[4];
  _mm256_storeu_pd(lanes, largest);
  double top = rest.largest;
  for (double lane : lanes) {
    top = lane > top ? lane : top;
  }
  return IndexScan{_mm256_movemask_pd(ok) == 15 && rest.within, top};
}
#endif

}  // namespace detail

// One pass over values[i * stride] for i in 0..count-1 (strides 1 and 2 go wide): whether every
// y = value - shift lies within `b`, and the largest y. The reference path compares one value
// at a time; every path gives the same result.
inline IndexScan scan_indices(Path path, const double* values, Index count, Index stride,
                              double shift, IndexBounds b) {
  switch (path) {
    case Path::reference:
      break;
    case Path::baseline:
#if KERNELS_SSE2
      return detail::scan_indices_sse2(values, count, stride, shift, b);
#else
      break;
#endif
    case Path::avx2:
#if KERNELS_X86
      return detail::scan_indices_avx2(values, count, stride, shift, b);
#else
      break;
#endif
  }
  return detail::scan_indices_plain(values, count, stride, shift, b);
}

}  // namespace frame

#endif  // FRAME_INDEX_SCAN_H
