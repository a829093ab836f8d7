/*
 * Adds the weighted outer product of each pair's column difference into S. The entry point picks a
 * form by path: the plain loop below, or the tiled sum, which calls Differences once per chunk to
 * fill its vectors and weights before the tiles read them. Scratch must be sized by
 * link_rank1_sum_scratch for the same path, M and K.
 */
#include "assembly/link_rank1_sum.h"

#include "assembly/rank1_upper.h"

namespace assembly {

namespace {

using frame::Index;

void link_rank1_sum_reference(const double* X, Index M, const double* pairs, Index K,
                              const double* weights, double* S, double* scratch) {
  double* const b = scratch;
  for (Index t = 0; t < K; ++t) {
    const Index p = frame::shifted_position(pairs[2 * t]);
    const Index q = frame::shifted_position(pairs[2 * t + 1]);
    const double* const first = X + p * M;
    const double* const second = X + q * M;
    for (Index r = 0; r < M; ++r) {
      b[r] = first[r] - second[r];
    }
    // An index of 3.0 gives position 2 for both column and weight, but 0.5 would give column 0 and
    // weight -1, so callers must rule it out.
    const double v = weights[frame::one_based_position(pairs[2 * t])];
    for (Index m = 0; m < M; ++m) {
      double* const row = S + m * M;
      const double bm = b[m];
      for (Index n = 0; n < M; ++n) {
        // Multiplying the two differences before v keeps entries (m, n) and (n, m) bit-identical,
        // which the tiled form's mirroring relies on.
        row[n] = ((bm * b[n]) * v) + row[n];
      }
    }
  }
}

// The chunk's items: b (first minus second), and v.
struct Differences {
  const double* X;
  Index M;
  const double* pairs;
  const double* weights;

  void operator()(const rank1_upper::Chunk& chunk, Index first_pair, double* items,
                  double* v) const {
    for (Index l = 0; l < chunk.count; ++l) {
      // Input is read at the global t, output written at the chunk's own l: if first_pair is 163,
      // l = 0 reads pairs[326] and pairs[327] and fills v[0].
      const Index t = first_pair + l;
      const double* const first = X + frame::shifted_position(pairs[2 * t]) * M;
      const double* const second = X + frame::shifted_position(pairs[2 * t + 1]) * M;
      rank1_upper::put_vector(chunk, M, 0, l, items, [&](Index r) { return first[r] - second[r]; });
      v[l] = weights[frame::one_based_position(pairs[2 * t])];
    }
  }
};

}  // namespace

Index link_rank1_sum_scratch(frame::Path path, Index M, Index K) {
  return rank1_upper::scratch_for<rank1_upper::PairTerm>(path, M, K, M);
}

void link_rank1_sum(frame::Path path, const double* X, Index M, const double* pairs, Index K,
                    const double* weights, double* S, double* scratch) {
  static constexpr frame::Forms<rank1_upper::SumForm> kForms =
      rank1_upper::sum_forms<rank1_upper::PairTerm, Differences>(link_rank1_sum_reference);
  // Must come before the dispatch: with M = 0 the tiled form's chunk size would divide by zero
  // padded rows.
  if (M <= 0) {
    return;  // no rows: every pair adds to no entry
  }
  kForms[path](X, M, pairs, K, weights, S, scratch);
}

}  // namespace assembly
