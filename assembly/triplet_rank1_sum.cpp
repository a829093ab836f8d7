#include "assembly/triplet_rank1_sum.h"

namespace assembly {

void triplet_rank1_sum(const double* X, frame::Index M, const double* triplets, frame::Index T,
                       const double* weights, double* S, double* scratch) {
  if (M <= 0) {
    return;  // no rows: every triplet adds to no entry
  }
  double* const b = scratch;
  double* const c = scratch + M;
  for (frame::Index t = 0; t < T; ++t) {
    const frame::Index p = frame::shifted_position(triplets[3 * t]);
    const frame::Index q = frame::shifted_position(triplets[3 * t + 1]);
    const frame::Index s = frame::shifted_position(triplets[3 * t + 2]);
    const double* const anchor = X + p * M;
    const double* const near = X + q * M;
    const double* const far = X + s * M;
    for (frame::Index r = 0; r < M; ++r) {
      b[r] = anchor[r] - near[r];
    }
    for (frame::Index r = 0; r < M; ++r) {
      c[r] = anchor[r] - far[r];
    }
    const double w = weights[t];
    for (frame::Index m = 0; m < M; ++m) {
      double* const row = S + m * M;
      const double cm = c[m];
      const double bm = b[m];
      for (frame::Index n = 0; n < M; ++n) {
        row[n] = ((cm * c[n]) - (bm * b[n])) * w + row[n];
      }
    }
  }
}

}  // namespace assembly
