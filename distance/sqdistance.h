// The two squared-distance routines of the pair distance kernels. Each fixes its order of
// additions, so each gives its own last bits: neither stands in for the other.
#ifndef DISTANCE_SQDISTANCE_H
#define DISTANCE_SQDISTANCE_H

#include "frame/index.h"
#include "frame/path.h"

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

// D[j] = bounded_pair_sqdistance(X, M, P, first + j, T[first + j]) for j in 0..count-1, the
// pairs first..first+count-1 of the K pairs of P (each index known to truncate into 1..N), with
// the thresholds T. Path::reference takes one pair after the other; the other paths keep
// several pairs in flight, each pair summed and tested exactly as bounded_sqdistance does and
// stopped at the same row group, and fetch the columns of later pairs ahead when the data
// matrix is larger than the caches. Every path gives the same bits.
void bounded_pair_sqdistances(frame::Path path, const double* X, frame::Index M, frame::Index N,
                              const double* P, frame::Index K, const double* T, frame::Index first,
                              frame::Index count, double* D);

}  // namespace distance

#endif  // DISTANCE_SQDISTANCE_H
