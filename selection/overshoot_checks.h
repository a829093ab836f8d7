// The checks that the two overshoot gateways share.
#ifndef SELECTION_OVERSHOOT_CHECKS_H
#define SELECTION_OVERSHOOT_CHECKS_H

#include "frame/gateway.h"
#include "selection/overshoot.h"

namespace selection {

// Raised when the column count of the value matrix does not match; the text ends with a line
// feed.
constexpr const char* kOvershootDimensionMessage =
    "2nd dimension of 2nd vector must equal 1st dimension of 1st input\n";

// Rejects the call unless every anchor row of R reads inside A in every column. Each row must
// truncate into 1..MA; a fractional row also goes through the rounded sum of anchor_position,
// which can carry it into the next column at large offsets. That position never decreases
// from one column to the next and is at least 0 in the first, so a row whose position in the
// last column lies inside A lies inside A in every column. With no column nothing is read.
inline void require_anchor_rows(const frame::Call& call, const frame::Matrix& A,
                                const frame::Matrix& R) {
  if (A.cols == 0) {
    return;
  }
  call.require_indices(R, R.elements, A.rows, frame::IndexForm::one_based);
  const frame::Index last_offset = (A.cols - 1) * A.rows;
  for (frame::Index j = 0; j < R.elements; ++j) {
    if (anchor_position(last_offset, R.data[j]) >= A.elements) {
      call.reject("indexOutOfRange",
                  "Input 3 (anchor rows) element %lld is %.17g; in the last column of input 1 "
                  "its position rounds past the end of the array.",
                  static_cast<long long>(j + 1), R.data[j]);
    }
  }
}

}  // namespace selection

#endif  // SELECTION_OVERSHOOT_CHECKS_H
