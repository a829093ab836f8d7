// Core of margin_loss_slopes: the loss total of the smoothed hinge over given margins, with
// the hinge weight of each margin.
#ifndef HINGE_MARGIN_LOSS_SLOPES_H
#define HINGE_MARGIN_LOSS_SLOPES_H

#include "frame/index.h"
#include "frame/path.h"

namespace hinge {

// The loss total over margins[0..count), visited in ascending order. weights holds count
// zeros; element i is added the weight of margin i, and a flat margin leaves it at 0.0. The
// paths as for margin_loss.
double margin_loss_weights(frame::Path path, const double* margins, frame::Index count,
                           double* weights);

}  // namespace hinge

#endif  // HINGE_MARGIN_LOSS_SLOPES_H
