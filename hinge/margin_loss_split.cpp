/*
 * Fills both arrays in the pass that forms the total: margin 0.25 adds loss 0.28125, weight 0.75,
 * slope -0.75.
 */
#include "hinge/margin_loss_split.h"

#include "hinge/loss_terms.h"

namespace hinge {

double margin_loss_split(frame::Path path, const double* margins, frame::Index count,
                         double* weights, double* slopes) {
  return add_loss_terms<true, true>(path, margins, count, 0.0, weights, slopes);
}

}  // namespace hinge
