// Cores of overshoot_columnwise and overshoot_anchorwise: per column of an anchor matrix, the
// sum of the amounts by which values exceed the anchors taken from that column.
#ifndef SELECTION_OVERSHOOT_H
#define SELECTION_OVERSHOOT_H

#include "frame/index.h"
#include "frame/path.h"

namespace selection {

// The element of anchor row x (1-based) in the column that starts at column_offset, formed in
// double as trunc((double(column_offset) + x) - 1.0). For a whole x this is
// column_offset + x - 1; a fractional x goes through the same rounded sum. The caller has
// checked that the result is a position of the anchor matrix.
inline frame::Index anchor_position(frame::Index column_offset, double x) {
  return static_cast<frame::Index>((static_cast<double>(column_offset) + x) - 1.0);
}

// A is MA x NA, B is MB x NA, R holds L anchor rows of A. For each column i, for each anchor
// j in order with a = A(R[j], i), and for each row s of column i of B from the top: when
// B(s, i) > a, totals[i] = (B(s, i) + totals[i]) - a. totals starts zero-filled.
//
// Path::reference is that loop as written; the other paths run several columns side by side,
// each column's terms in that same order, and give the same bits.
void overshoot_columnwise(frame::Path path, const double* A, frame::Index MA, frame::Index NA,
                          const double* B, frame::Index MB, const double* R, frame::Index L,
                          double* totals);

// As overshoot_columnwise, but B is MB x L and anchor j is compared with column j of B, so
// that every column of A walks the whole of B.
void overshoot_anchorwise(frame::Path path, const double* A, frame::Index MA, frame::Index NA,
                          const double* B, frame::Index MB, const double* R, frame::Index L,
                          double* totals);

}  // namespace selection

#endif  // SELECTION_OVERSHOOT_H
