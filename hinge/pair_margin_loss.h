// Core of pair_margin_loss: the loss total of the smoothed hinge over pair margins, the
// bounded squared distance of each pair minus its threshold.
#ifndef HINGE_PAIR_MARGIN_LOSS_H
#define HINGE_PAIR_MARGIN_LOSS_H

#include "frame/index.h"

namespace hinge {

// X is M x N column-major; P holds K pairs of 1-based column indices of X, pair i at P[2i] and
// P[2i + 1], each already known to truncate into 1..N; T holds K thresholds. Pair i has the
// margin bounded_sqdistance(a, b, M, T[i] + 1.0) - T[i]; returns the loss total over the pairs
// in ascending order.
double pair_margin_loss(const double* X, frame::Index M, const double* P, frame::Index K,
                        const double* T);

}  // namespace hinge

#endif  // HINGE_PAIR_MARGIN_LOSS_H
