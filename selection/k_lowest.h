// Core of k_lowest: the k smallest values of every column, ascending, with their rows.
#ifndef SELECTION_K_LOWEST_H
#define SELECTION_K_LOWEST_H

#include "frame/index.h"
#include "frame/path.h"

namespace selection {

// A is M x N column-major. values and rows are k x N column-major, rows zero-filled. For each
// column, its k value slots start as `fill`; then every value of the column, in row order, that
// is strictly below the last slot is inserted before the first slot it does not exceed, the
// slots after it moving down by one (the last one is lost), and its 1-based row goes into the
// same slot of `rows`. Slots that receive no value keep `fill` and row 0.
//
// Path::reference is that loop as written, moving all k slots on every insertion. The other
// paths give the same bits at a cost that does not grow with k: they move only the slots that
// already hold values of the column, and test a block of rows against the last slot at once.
void k_lowest(frame::Path path, const double* A, frame::Index M, frame::Index N, frame::Index k,
              double fill, double* values, double* rows);

}  // namespace selection

#endif  // SELECTION_K_LOWEST_H
