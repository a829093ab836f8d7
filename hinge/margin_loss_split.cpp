#include "hinge/margin_loss_split.h"

#include "hinge/smoothed_hinge.h"

namespace hinge {

double margin_loss_split(const double* margins, frame::Index count, double* weights,
                         double* slopes) {
  double total = 0.0;
  for (frame::Index i = 0; i < count; ++i) {
    const double m = margins[i];
    const Region r = region(m);
    if (r != Region::flat) {
      total = accumulate(total, loss_term(r, m));
      weights[i] = weights[i] + weight(r, m);
      slopes[i] = slopes[i] + slope(r, m);
    }
  }
  return total;
}

}  // namespace hinge
