// Core of margin_loss: the loss total of the smoothed hinge over given margins.
#ifndef HINGE_MARGIN_LOSS_H
#define HINGE_MARGIN_LOSS_H

#include "frame/index.h"

namespace hinge {

// The loss total over margins[0..count), visited in ascending order.
double margin_loss(const double* margins, frame::Index count);

}  // namespace hinge

#endif  // HINGE_MARGIN_LOSS_H
