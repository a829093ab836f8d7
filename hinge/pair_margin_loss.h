// Core of pair_margin_loss: the loss total of the smoothed hinge over pair margins, the
// bounded squared distance of each pair minus its threshold.
#ifndef HINGE_PAIR_MARGIN_LOSS_H
#define HINGE_PAIR_MARGIN_LOSS_H

#include "frame/index.h"
#include "frame/path.h"

namespace hinge {

// The pairs whose margins the fast forms of the pair kernels hold at once, on the stack: their
// distances are formed several at a time and in any order, the margins' terms then in order.
constexpr frame::Index kMarginBlock = 128;

// X is M x N column-major; P holds K pairs of 1-based column indices of X, pair i at P[2i] and
// P[2i + 1], each already known to truncate into 1..N; T holds K thresholds. Pair i has the
// margin bounded_sqdistance(a, b, M, T[i] + 1.0) - T[i]; returns the loss total over the pairs
// in ascending order. Path::reference takes one pair after the other; the others take the
// distances of a block of pairs from distance::bounded_pair_sqdistances (N serves its choice
// of prefetch only) and add the block's terms without a branch. Every path gives the same bits.
double pair_margin_loss(frame::Path path, const double* X, frame::Index M, frame::Index N,
                        const double* P, frame::Index K, const double* T);

}  // namespace hinge

#endif  // HINGE_PAIR_MARGIN_LOSS_H
