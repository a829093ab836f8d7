// Core of bin_totals: sums of values into bins.
#ifndef SELECTION_BIN_TOTALS_H
#define SELECTION_BIN_TOTALS_H

#include "frame/index.h"
#include "frame/index_scan.h"

namespace selection {

// Adds values[i], for i = 0..n-1 in order, into totals[trunc(bins[i]) - 1] with one rounded
// addition each, so that every bin holds the left-to-right sum of its values onto its start.
// Every bin index is already known to truncate into 1..(length of totals).
void bin_totals(const double* values, const double* bins, frame::Index n, double* totals);

// bin_totals with each bin index checked as it is read, the form a call takes: adds values[i]
// as bin_totals does while bins[i] lies within `bounds` (truncation_bounds(1, length of
// totals) of frame/index_scan.h), and stops at the first that does not, returning its offset,
// or n when every index lies within. The totals then hold the sums of the values before it.
frame::Index bin_totals_checked(const double* values, const double* bins, frame::Index n,
                                frame::IndexBounds bounds, double* totals);

}  // namespace selection

#endif  // SELECTION_BIN_TOTALS_H
