// Core of margin_loss_split: the loss total of the smoothed hinge over given margins, with
// the hinge weight and the hinge slope of each margin.
#ifndef HINGE_MARGIN_LOSS_SPLIT_H
#define HINGE_MARGIN_LOSS_SPLIT_H

#include "frame/index.h"
#include "frame/path.h"

namespace hinge {

// The loss total over margins[0..count), visited in ascending order. weights and slopes hold
// count zeros; element i of each is added the weight and the slope of margin i, and a flat
// margin leaves both at 0.0. The paths as for margin_loss.
double margin_loss_split(frame::Path path, const double* margins, frame::Index count,
                         double* weights, double* slopes);

}  // namespace hinge

#endif  // HINGE_MARGIN_LOSS_SPLIT_H
