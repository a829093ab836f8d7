// Core of link_rank1_sum: the sum over index pairs of the outer product of each pair's
// difference, scaled by the point weight of the pair's first index.
#ifndef ASSEMBLY_LINK_RANK1_SUM_H
#define ASSEMBLY_LINK_RANK1_SUM_H

#include "frame/index.h"

namespace assembly {

// X is M x N column-major. Pairs holds K pairs of 1-based column indices of X, pair t at
// pairs[2t] (first index) and [2t + 1] (second index), each known to give a column
// trunc(x - 1.0) in 0..N-1. When M is positive every first index x is also known to give a
// point weight position trunc(x) - 1 inside `weights`. S holds M*M values, entry (m, n) at
// m*M + n; scratch holds M doubles.
//
// For every pair in ascending order, with b the first column minus the second and v the weight
// of the first index, adds to every entry of S:
//   S[m*M + n] = ((b[m] * b[n]) * v) + S[m*M + n].
void link_rank1_sum(const double* X, frame::Index M, const double* pairs, frame::Index K,
                    const double* weights, double* S, double* scratch);

}  // namespace assembly

#endif  // ASSEMBLY_LINK_RANK1_SUM_H
