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
#include "frame/vector.h"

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

#define KERNELS_VECTOR_FORMS "frame/index_scan_forms.h"
#include "frame/vector_paths.h"

}  // namespace detail

// One pass over values[i * stride] for i in 0..count-1 (strides 1 and 2 go wide): whether every
// y = value - shift lies within `b`, and the largest y. The reference path compares one value
// at a time; every path gives the same result.
inline IndexScan scan_indices(Path path, const double* values, Index count, Index stride,
                              double shift, IndexBounds b) {
  using Form = IndexScan (*)(const double*, Index, Index, double, IndexBounds);
  static constexpr Forms<Form> kForms{
      detail::scan_indices_plain,
      detail::baseline::scan_indices_wide<detail::baseline::Registers>,
      detail::avx2::scan_indices_wide<detail::avx2::Registers>,
      // avx512: AVX2's form
      detail::avx2::scan_indices_wide<detail::avx2::Registers>,
  };
  return kForms[path](values, count, stride, shift, b);
}

}  // namespace frame

#endif  // FRAME_INDEX_SCAN_H
