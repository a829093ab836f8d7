// The check of the two gateways that weight a pair by the point weight of its first index.
//
// A first index x selects its column as trunc(x - 1.0) but its weight as trunc(x) - 1. The two
// agree for every x of 1 or more; for x strictly between 0 and 1 the column is the first one
// while the weight position is -1, outside the weights. So the first indices are held to the
// 1-based form trunc(x) in 1..N as well, and the weights must reach the largest position.
#ifndef ASSEMBLY_POINT_WEIGHTS_H
#define ASSEMBLY_POINT_WEIGHTS_H

#include "frame/gateway.h"
#include "frame/index_scan.h"

namespace assembly {

// Rejects input `position` unless each of its `count` first indices values[0], values[stride],
// values[2 * stride], ... truncates into 1..columns, then rejects `weights`, input
// `weights_position`, unless it holds a value at the largest weight position.
inline void require_point_weights(const frame::Call& call, const double* values, frame::Index count,
                                  frame::Index stride, int position, const char* what,
                                  frame::Index columns, const frame::Matrix& weights,
                                  int weights_position) {
  // One pass of comparisons that also finds the largest first index: trunc is monotonic, so
  // trunc of the largest is the largest trunc. Only a failed pass looks value by value for the
  // first offending one.
  const frame::IndexScan scan = frame::scan_indices(frame::fastest_path(), values, count, stride,
                                                    0.0, frame::truncation_bounds(1, columns));
  if (scan.within) {
    const frame::Index needed = count > 0 ? frame::one_based_position(scan.largest) + 1 : 0;
    call.require_elements(weights, weights_position, "point weights", needed);
    return;
  }
  frame::Index needed = 0;
  for (frame::Index i = 0; i < count; ++i) {
    const double x = values[i * stride];
    if (!frame::truncates_into(x, 1, columns)) {
      call.reject("indexOutOfRange", "Input %d (%s) element %lld is %g, not an index in 1..%lld.",
                  position, what, static_cast<long long>(i * stride + 1), x,
                  static_cast<long long>(columns));
    }
    const frame::Index weight_count = frame::one_based_position(x) + 1;
    if (weight_count > needed) {
      needed = weight_count;
    }
  }
  call.require_elements(weights, weights_position, "point weights", needed);
}

}  // namespace assembly

#endif  // ASSEMBLY_POINT_WEIGHTS_H
