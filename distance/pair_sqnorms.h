// Core of pair_sqnorms: the squared distance of every indexed column pair.
#ifndef DISTANCE_PAIR_SQNORMS_H
#define DISTANCE_PAIR_SQNORMS_H

#include "frame/index.h"
#include "frame/path.h"

namespace distance {

// X is M x N column-major; P holds K pairs of 1-based column indices of X, pair i at P[2i] and
// P[2i + 1], each already known to truncate into 1..N. Assigns D[i] the column_sqdistance of
// pair i. Path::reference takes one pair after the other; the other paths sum several pairs at
// once, each in its own four lane sums, and fetch the columns of later pairs ahead when the
// data matrix is larger than the caches (N serves that choice only). Every path gives the same
// bits.
void pair_sqnorms(frame::Path path, const double* X, frame::Index M, frame::Index N,
                  const double* P, frame::Index K, double* D);

}  // namespace distance

#endif  // DISTANCE_PAIR_SQNORMS_H
