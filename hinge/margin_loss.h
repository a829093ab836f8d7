// Core of margin_loss: the loss total of the smoothed hinge over given margins.
#ifndef HINGE_MARGIN_LOSS_H
#define HINGE_MARGIN_LOSS_H

#include "frame/index.h"
#include "frame/path.h"

namespace hinge {

// The loss total over margins[0..count), visited in ascending order. Path::reference is the
// plain loop; the others form several terms at once without a branch (loss_terms.h). Every
// path gives the same bits.
double margin_loss(frame::Path path, const double* margins, frame::Index count);

}  // namespace hinge

#endif  // HINGE_MARGIN_LOSS_H
