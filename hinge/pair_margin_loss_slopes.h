// Core of pair_margin_loss_slopes: the loss total of the smoothed hinge over pair margins,
// with each pair's hinge weight in its group's column and its hinge slope in one column.
#ifndef HINGE_PAIR_MARGIN_LOSS_SLOPES_H
#define HINGE_PAIR_MARGIN_LOSS_SLOPES_H

#include "frame/index.h"
#include "frame/path.h"

namespace hinge {

// What stopped a pass before its last pair.
enum class Unwritable {
  none,          // every pair was visited
  group,         // the pair's group index gives no column in 0..k-1
  slope_column,  // the slope column is not in 1..k
};

struct GroupedLoss {
  double loss;        // the loss total over the pairs visited
  Unwritable stop;    // why the pass stopped, or none
  frame::Index pair;  // the 0-based pair at which it stopped (when stop is not none)
};

// X, M, P, K and T as for pair_margin_loss. G holds K group indices, c the slope column and k
// the group count; W and S are zero-filled K x k column-major arrays. For pair i in ascending
// order with margin m outside the flat region: the loss term is added to the total, the weight
// is added to W(i, trunc(G[i] - 1.0)) and the slope assigned to S(i, trunc(c) - 1). A flat pair
// writes nothing, so its group index and the slope column are not used and may be anything.
// The first pair that would write outside W or S stops the pass before it writes, with the
// reason and the pair's position; the caller reports it. The paths and N as for
// pair_margin_loss; a pass that stops has read the distances of at most a block of later pairs
// and written nothing for them.
GroupedLoss pair_margin_loss_slopes(frame::Path path, const double* X, frame::Index M,
                                    frame::Index N, const double* P, frame::Index K,
                                    const double* T, const double* G, double c, frame::Index k,
                                    double* W, double* S);

}  // namespace hinge

#endif  // HINGE_PAIR_MARGIN_LOSS_SLOPES_H
