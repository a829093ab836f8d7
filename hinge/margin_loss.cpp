/*
 * Totals the loss terms from +0.0; the false flags leave both null pointers untouched.
 */
#include "hinge/margin_loss.h"

#include "hinge/loss_terms.h"

namespace hinge {

double margin_loss(frame::Path path, const double* margins, frame::Index count) {
  return add_loss_terms<false, false>(path, margins, count, 0.0, nullptr, nullptr);
}

}  // namespace hinge
