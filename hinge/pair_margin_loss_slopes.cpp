#include "hinge/pair_margin_loss_slopes.h"

#include "distance/sqdistance.h"
#include "hinge/pair_margin_loss.h"
#include "hinge/smoothed_hinge.h"

namespace hinge {

GroupedLoss pair_margin_loss_slopes(frame::Path path, const double* X, frame::Index M,
                                    frame::Index N, const double* P, frame::Index K,
                                    const double* T, const double* G, double c, frame::Index k,
                                    double* W, double* S) {
  // The slope column matters only once a pair writes; until then it may be anything.
  const bool slope_column_valid = frame::truncates_into(c, 1, k);
  const frame::Index slope_offset = slope_column_valid ? frame::one_based_position(c) * K : 0;
  GroupedLoss result{0.0, Unwritable::none, 0};
  // Pair i with margin m; false when it stops the pass.
  const auto visit = [&](frame::Index i, double m) {
    const Region r = region(m);
    if (r == Region::flat) {
      return true;
    }
    if (!frame::truncates_into(G[i] - 1.0, 0, k - 1)) {
      result.stop = Unwritable::group;
      result.pair = i;
      return false;
    }
    if (!slope_column_valid) {
      result.stop = Unwritable::slope_column;
      result.pair = i;
      return false;
    }
    result.loss = accumulate(result.loss, loss_term(r, m));
    double& w = W[i + frame::shifted_position(G[i]) * K];
    w = w + weight(r, m);
    S[i + slope_offset] = slope(r, m);
    return true;
  };
  if (path == frame::Path::reference) {
    for (frame::Index i = 0; i < K; ++i) {
      const double t = T[i];
      const double m = distance::bounded_pair_sqdistance(X, M, P, i, t) - t;
      if (!visit(i, m)) {
        return result;
      }
    }
    return result;
  }
  // The distances of a block of pairs at once, then the pairs in order.
  double distances[kMarginBlock];
  for (frame::Index first = 0; first < K; first += kMarginBlock) {
    const frame::Index count = K - first < kMarginBlock ? K - first : kMarginBlock;
    distance::bounded_pair_sqdistances(path, X, M, N, P, K, T, first, count, distances);
    for (frame::Index j = 0; j < count; ++j) {
      if (!visit(first + j, distances[j] - T[first + j])) {
        return result;
      }
    }
  }
  return result;
}

}  // namespace hinge
