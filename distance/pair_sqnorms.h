// Core of pair_sqnorms: the squared distance of every indexed column pair.
#ifndef DISTANCE_PAIR_SQNORMS_H
#define DISTANCE_PAIR_SQNORMS_H

#include "frame/index.h"

namespace distance {

// X is M x N column-major; P holds K pairs of 1-based column indices of X, pair i at P[2i] and
// P[2i + 1], each already known to truncate into 1..N. Assigns D[i] the column_sqdistance of
// pair i.
void pair_sqnorms(const double* X, frame::Index M, const double* P, frame::Index K, double* D);

}  // namespace distance

#endif  // DISTANCE_PAIR_SQNORMS_H
