#include "hinge/margin_loss.h"

#include "hinge/smoothed_hinge.h"

namespace hinge {

double margin_loss(const double* margins, frame::Index count) {
  double total = 0.0;
  for (frame::Index i = 0; i < count; ++i) {
    const double m = margins[i];
    const Region r = region(m);
    if (r != Region::flat) {
      total = accumulate(total, loss_term(r, m));
    }
  }
  return total;
}

}  // namespace hinge
