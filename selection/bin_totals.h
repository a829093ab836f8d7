// Core of bin_totals: sums of values into bins.
#ifndef SELECTION_BIN_TOTALS_H
#define SELECTION_BIN_TOTALS_H

#include "frame/index.h"

namespace selection {

// Adds values[i], for i = 0..n-1 in order, into totals[trunc(bins[i]) - 1] with one rounded
// addition each, so that every bin holds the left-to-right sum of its values onto its start.
// Every bin index is already known to truncate into 1..(length of totals).
void bin_totals(const double* values, const double* bins, frame::Index n, double* totals);

// bin_totals with each bin index checked as it is read, the form a call takes: adds values[i]
// as bin_totals does while bins[i] is an index into 1..B (truncates_into(bins[i], 1, B)), B of
// 0..kMaxElements the length of totals, and stops at the first that is not, returning its
// offset, or n when every one is. The totals then hold the sums of the values before it.
frame::Index bin_totals_checked(const double* values, const double* bins, frame::Index n,
                                frame::Index B, double* totals);

}  // namespace selection

#endif  // SELECTION_BIN_TOTALS_H
