/*
 * Adds to S, for each triplet, the weighted difference of two outer products: anchor minus far,
 * less anchor minus near. A table indexed by path leads to the plain loop or to the tiled sum,
 * which has Differences fill one chunk at a time. Both take the weight by the triplet's own
 * position, not through a column index. S accumulates, so its entry values count towards the
 * result.
 */
#include "assembly/triplet_rank1_sum.h"

#include "assembly/rank1_upper.h"

namespace assembly {

namespace {

using frame::Index;

void triplet_rank1_sum_reference(const double* X, Index M, const double* triplets, Index T,
                                 const double* weights, double* S, double* scratch) {
  double* const b = scratch;
  // The two differences share scratch, b in the first M doubles and c in the next M, hence the 2 *
  // M asked for on the reference path.
  double* const c = scratch + M;
  for (Index t = 0; t < T; ++t) {
    const Index p = frame::shifted_position(triplets[3 * t]);
    const Index q = frame::shifted_position(triplets[3 * t + 1]);
    const Index s = frame::shifted_position(triplets[3 * t + 2]);
    const double* const anchor = X + p * M;
    const double* const near = X + q * M;
    const double* const far = X + s * M;
    for (Index r = 0; r < M; ++r) {
      b[r] = anchor[r] - near[r];
    }
    for (Index r = 0; r < M; ++r) {
      c[r] = anchor[r] - far[r];
    }
    const double w = weights[t];
    for (Index m = 0; m < M; ++m) {
      double* const row = S + m * M;
      const double cm = c[m];
      const double bm = b[m];
      for (Index n = 0; n < M; ++n) {
        // With c = (1, 2), b = (3, 1) and w = 2, entry (0, 1) gains (1 * 2 - 3 * 1) * 2 = -2, and
        // entry (1, 0) the same.
        row[n] = ((cm * c[n]) - (bm * b[n])) * w + row[n];
      }
    }
  }
}

// The chunk's items: c (anchor minus far) and b (anchor minus near), and w.
struct Differences {
  const double* X;
  Index M;
  const double* triplets;
  const double* weights;

  void operator()(const rank1_upper::Chunk& chunk, Index first, double* items, double* w) const {
    for (Index l = 0; l < chunk.count; ++l) {
      const Index t = first + l;
      const double* const anchor = X + frame::shifted_position(triplets[3 * t]) * M;
      const double* const near = X + frame::shifted_position(triplets[3 * t + 1]) * M;
      const double* const far = X + frame::shifted_position(triplets[3 * t + 2]) * M;
      // Vector 0 must be c and vector 1 b, since the tiles subtract the second product from the
      // first; swapping them would flip the sign of every term.
      rank1_upper::put_vector(chunk, M, 0, l, items, [&](Index r) { return anchor[r] - far[r]; });
      rank1_upper::put_vector(chunk, M, 1, l, items, [&](Index r) { return anchor[r] - near[r]; });
      w[l] = weights[t];
    }
  }
};

}  // namespace

Index triplet_rank1_sum_scratch(frame::Path path, Index M, Index T) {
  return rank1_upper::scratch_for<rank1_upper::TripletTerm>(path, M, T, 2 * M);
}

void triplet_rank1_sum(frame::Path path, const double* X, Index M, const double* triplets, Index T,
                       const double* weights, double* S, double* scratch) {
  static constexpr frame::Forms<rank1_upper::SumForm> kForms =
      rank1_upper::sum_forms<rank1_upper::TripletTerm, Differences>(triplet_rank1_sum_reference);
  // Keeps zero rows away from the tiled form, whose chunk size is a division by the padded row
  // count.
  if (M <= 0) {
    return;  // no rows: every triplet adds to no entry
  }
  kForms[path](X, M, triplets, T, weights, S, scratch);
}

}  // namespace assembly
