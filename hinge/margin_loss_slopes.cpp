/*
 * Accumulates weights beside the total in one pass: margin -2 adds 2.5 to the total and 1 to its
 * weight.
 */
#include "hinge/margin_loss_slopes.h"

#include "hinge/loss_terms.h"

namespace hinge {

double margin_loss_weights(frame::Path path, const double* margins, frame::Index count,
                           double* weights) {
  return add_loss_terms<true, false>(path, margins, count, 0.0, weights, nullptr);
}

}  // namespace hinge
