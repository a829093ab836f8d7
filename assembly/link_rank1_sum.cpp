#include "assembly/link_rank1_sum.h"

namespace assembly {

void link_rank1_sum(const double* X, frame::Index M, const double* pairs, frame::Index K,
                    const double* weights, double* S, double* scratch) {
  if (M <= 0) {
    return;  // no rows: every pair adds to no entry
  }
  double* const b = scratch;
  for (frame::Index t = 0; t < K; ++t) {
    const frame::Index p = frame::shifted_position(pairs[2 * t]);
    const frame::Index q = frame::shifted_position(pairs[2 * t + 1]);
    const double* const first = X + p * M;
    const double* const second = X + q * M;
    for (frame::Index r = 0; r < M; ++r) {
      b[r] = first[r] - second[r];
    }
    const double v = weights[frame::one_based_position(pairs[2 * t])];
    for (frame::Index m = 0; m < M; ++m) {
      double* const row = S + m * M;
      const double bm = b[m];
      for (frame::Index n = 0; n < M; ++n) {
        row[n] = ((bm * b[n]) * v) + row[n];
      }
    }
  }
}

}  // namespace assembly
