// Core of triplet_rank1_sum: the weighted sum over index triplets of the difference of two
// rank-one matrices, the matrix gradient of the triplets' margins.
#ifndef ASSEMBLY_TRIPLET_RANK1_SUM_H
#define ASSEMBLY_TRIPLET_RANK1_SUM_H

#include "frame/index.h"
#include "frame/path.h"

namespace assembly {

// X is M x N column-major. Triplets holds T triplets of 1-based column indices of X, triplet t
// at triplets[3t] (anchor point), [3t + 1] (near point) and [3t + 2] (far point), each known to
// give a column trunc(x - 1.0) in 0..N-1; weights holds w_t at position t (read only when M
// and T are positive). S holds M*M values, entry (m, n) at m*M + n; scratch holds
// triplet_rank1_sum_scratch(path, M, T) doubles.
//
// For every triplet in ascending order, with b the anchor column minus the near column and c
// the anchor column minus the far column, adds to every entry of S:
//   S[m*M + n] = ((c[m] * c[n]) - (b[m] * b[n])) * w_t + S[m*M + n].
// The difference of the two products is scaled and added, so the two rank-one parts are never
// summed on their own; entries (m, n) and (n, m) are built from the same factors, so a
// symmetric S stays exactly symmetric.
//
// Path::reference runs this loop as written, over the whole of S. The other paths sum the upper
// triangle in tiles over chunks of triplets and copy it into the lower one, with the same bits:
// they read only the upper triangle of S, which must therefore be exactly symmetric on entry
// (the gateway passes zeros).
void triplet_rank1_sum(frame::Path path, const double* X, frame::Index M, const double* triplets,
                       frame::Index T, const double* weights, double* S, double* scratch);

// Doubles of scratch triplet_rank1_sum needs on `path`: 2M on the reference path (b and c);
// elsewhere, for M and T positive, one chunk of triplets' b, c and weights (the tiles sum into
// S itself).
frame::Index triplet_rank1_sum_scratch(frame::Path path, frame::Index M, frame::Index T);

}  // namespace assembly

#endif  // ASSEMBLY_TRIPLET_RANK1_SUM_H
