#include "hinge/pair_margin_loss.h"

#include "distance/sqdistance.h"
#include "hinge/hinge_lanes.h"
#include "hinge/smoothed_hinge.h"

namespace hinge {

double pair_margin_loss(frame::Path path, const double* X, frame::Index M, frame::Index N,
                        const double* P, frame::Index K, const double* T) {
  double total = 0.0;
  if (path == frame::Path::reference) {
    for (frame::Index i = 0; i < K; ++i) {
      const double t = T[i];
      // A sum stopped above the rounded bound exceeds t + 1, so its margin is flat, as the full
      // distance's would be.
      const double m = distance::bounded_pair_sqdistance(X, M, P, i, t) - t;
      const Region r = region(m);
      if (r != Region::flat) {
        total = accumulate(total, loss_term(r, m));
      }
    }
    return total;
  }
  // The margins of a block of pairs, then their terms in pair order.
  double margins[kMarginBlock];
  for (frame::Index first = 0; first < K; first += kMarginBlock) {
    const frame::Index count = K - first < kMarginBlock ? K - first : kMarginBlock;
    distance::bounded_pair_sqdistances(path, X, M, N, P, K, T, first, count, margins);
    for (frame::Index j = 0; j < count; ++j) {
      margins[j] = margins[j] - T[first + j];
    }
    total = add_loss_terms<false, false>(path, margins, count, total, nullptr, nullptr);
  }
  return total;
}

}  // namespace hinge
