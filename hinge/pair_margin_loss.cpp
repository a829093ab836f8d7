#include "hinge/pair_margin_loss.h"

#include "distance/sqdistance.h"
#include "hinge/smoothed_hinge.h"

namespace hinge {

double pair_margin_loss(const double* X, frame::Index M, const double* P, frame::Index K,
                        const double* T) {
  double total = 0.0;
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

}  // namespace hinge
