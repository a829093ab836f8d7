#include "hinge/pair_margin_loss_slopes.h"

#include "distance/sqdistance.h"
#include "hinge/smoothed_hinge.h"

namespace hinge {

GroupedLoss pair_margin_loss_slopes(const double* X, frame::Index M, const double* P,
                                    frame::Index K, const double* T, const double* G, double c,
                                    frame::Index k, double* W, double* S) {
  // The slope column matters only once a pair writes; until then it may be anything.
  const bool slope_column_valid = frame::truncates_into(c, 1, k);
  const frame::Index slope_offset = slope_column_valid ? frame::one_based_position(c) * K : 0;
  GroupedLoss result{0.0, Unwritable::none, 0};
  for (frame::Index i = 0; i < K; ++i) {
    const double t = T[i];
    const double m = distance::bounded_pair_sqdistance(X, M, P, i, t) - t;
    const Region r = region(m);
    if (r == Region::flat) {
      continue;
    }
    if (!frame::truncates_into(G[i] - 1.0, 0, k - 1)) {
      result.stop = Unwritable::group;
      result.pair = i;
      return result;
    }
    if (!slope_column_valid) {
      result.stop = Unwritable::slope_column;
      result.pair = i;
      return result;
    }
    result.loss = accumulate(result.loss, loss_term(r, m));
    double& w = W[i + frame::shifted_position(G[i]) * K];
    w = w + weight(r, m);
    S[i + slope_offset] = slope(r, m);
  }
  return result;
}

}  // namespace hinge
