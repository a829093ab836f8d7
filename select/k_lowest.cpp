#include "select/k_lowest.h"

namespace selection {

void k_lowest(const double* A, frame::Index M, frame::Index N, frame::Index k, double fill,
              double* values, double* rows) {
  if (k == 0) {
    return;  // 0 x N outputs: no slot to fill or read
  }
  const frame::Index last = k - 1;
  for (frame::Index c = 0; c < N; ++c) {
    const double* column = A + c * M;
    double* v = values + c * k;
    double* r = rows + c * k;
    for (frame::Index s = 0; s < k; ++s) {
      v[s] = fill;
    }
    for (frame::Index row = 0; row < M; ++row) {
      const double a = column[row];
      // Strictly below the k-th value: an equal value, +Inf and NaN never enter.
      if (!(a < v[last])) {
        continue;
      }
      // The first slot that a does not exceed; a < v[last] stops the scan by the last slot.
      frame::Index q = 0;
      while (q < last && a > v[q]) {
        ++q;
      }
      for (frame::Index s = last - 1; s >= q; --s) {
        v[s + 1] = v[s];
        r[s + 1] = r[s];
      }
      v[q] = a;
      r[q] = static_cast<double>(row + 1);
    }
  }
}

}  // namespace selection
