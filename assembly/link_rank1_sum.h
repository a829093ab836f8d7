// Core of link_rank1_sum: the sum over index pairs of the outer product of each pair's
// difference, scaled by the point weight of the pair's first index.
#ifndef ASSEMBLY_LINK_RANK1_SUM_H
#define ASSEMBLY_LINK_RANK1_SUM_H

#include "frame/index.h"
#include "frame/path.h"

namespace assembly {

// X is M x N column-major. Pairs holds K pairs of 1-based column indices of X, pair t at
// pairs[2t] (first index) and [2t + 1] (second index), each known to give a column
// trunc(x - 1.0) in 0..N-1. When M is positive every first index x is also known to give a
// point weight position trunc(x) - 1 inside `weights`. S holds M*M values, entry (m, n) at
// m*M + n; scratch holds link_rank1_sum_scratch(path, M, K) doubles.
//
// For every pair in ascending order, with b the first column minus the second and v the weight
// of the first index, adds to every entry of S:
//   S[m*M + n] = ((b[m] * b[n]) * v) + S[m*M + n].
//
// Path::reference runs this loop as written, over the whole of S. The other paths sum the upper
// triangle in tiles over chunks of pairs and copy it into the lower one, with the same bits:
// they read only the upper triangle of S, which must therefore be exactly symmetric on entry
// (the gateway passes zeros).
void link_rank1_sum(frame::Path path, const double* X, frame::Index M, const double* pairs,
                    frame::Index K, const double* weights, double* S, double* scratch);

// Doubles of scratch link_rank1_sum needs on `path`: M on the reference path (b); elsewhere,
// for M and K positive, one chunk of pairs' b and weights (the tiles sum into S itself).
frame::Index link_rank1_sum_scratch(frame::Path path, frame::Index M, frame::Index K);

}  // namespace assembly

#endif  // ASSEMBLY_LINK_RANK1_SUM_H
