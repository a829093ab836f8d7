// Core of pair_sqnorms_capped: the bounded squared distance of every indexed column pair.
#ifndef DISTANCE_PAIR_SQNORMS_CAPPED_H
#define DISTANCE_PAIR_SQNORMS_CAPPED_H

#include "frame/index.h"
#include "frame/path.h"

namespace distance {

// X is M x N column-major; P holds K pairs of 1-based column indices of X, pair i at P[2i] and
// P[2i + 1], each already known to truncate into 1..N; T holds K thresholds. Assigns D[i] the
// bounded_sqdistance of pair i with the bound T[i] + 1.0: the full single-sum distance, or the
// partial sum that first exceeded the bound. The paths and N as for bounded_pair_sqdistances.
void pair_sqnorms_capped(frame::Path path, const double* X, frame::Index M, frame::Index N,
                         const double* P, frame::Index K, const double* T, double* D);

}  // namespace distance

#endif  // DISTANCE_PAIR_SQNORMS_CAPPED_H
