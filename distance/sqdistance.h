// The two squared-distance routines of the pair distance kernels. Each fixes its order of
// additions, so each gives its own last bits: neither stands in for the other.
#ifndef DISTANCE_SQDISTANCE_H
#define DISTANCE_SQDISTANCE_H

#include "frame/index.h"

namespace distance {

// Squared Euclidean distance of the columns a and b (M doubles each) in four lane sums: rows
// 4g + j of the full row groups go to lane j in ascending order, the tail rows (all rows when
// M <= 3) to lane 2, and the result is (S0 + S1) + (S2 + S3).
double column_sqdistance(const double* a, const double* b, frame::Index M);

// Squared Euclidean distance of a and b in one running sum: each full row group of four is
// summed left to right, added to the sum, and the sum is tested against `bound`; the first sum
// strictly greater than the bound is returned at once. The tail rows are added untested.
double bounded_sqdistance(const double* a, const double* b, frame::Index M, double bound);

// The bounded squared distance of pair i of the pair matrix P over the M x N data matrix X,
// with the bound threshold + 1.0: what the capped distances and the pair margins are made of.
// The pair's indices are already known to truncate into 1..N.
inline double bounded_pair_sqdistance(const double* X, frame::Index M, const double* P,
                                      frame::Index i, double threshold) {
  const frame::Index ca = frame::one_based_position(P[2 * i]);
  const frame::Index cb = frame::one_based_position(P[2 * i + 1]);
  return bounded_sqdistance(X + ca * M, X + cb * M, M, threshold + 1.0);
}

}  // namespace distance

#endif  // DISTANCE_SQDISTANCE_H
