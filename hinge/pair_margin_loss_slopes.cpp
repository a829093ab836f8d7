#include "hinge/pair_margin_loss_slopes.h"

#include "distance/sqdistance.h"
#include "frame/index_scan.h"
#include "frame/interrupts.h"
#include "frame/vector.h"
#include "hinge/pair_margin_loss.h"
#include "hinge/smoothed_hinge.h"

namespace hinge {

namespace {

using frame::Index;

// The hinge rule by selects, one margin at a time.
namespace scalar {
#include "hinge/smoothed_hinge_registers.h"
}  // namespace scalar
using Margin = scalar::HingeLanes<frame::Scalar>;

// One pass over the pairs: the arguments of pair_margin_loss_slopes and what it has found.
struct Pass {
  const double* X;
  Index M;
  Index N;
  const double* P;
  Index K;
  const double* T;
  const double* G;
  Index k;
  double* W;
  double* S;
  bool slope_column_valid;  // the slope column matters only once a pair writes
  Index slope_offset;
  GroupedLoss result;

  Pass(const double* X_, Index M_, Index N_, const double* P_, Index K_, const double* T_,
       const double* G_, double c, Index k_, double* W_, double* S_)
      : X(X_),
        M(M_),
        N(N_),
        P(P_),
        K(K_),
        T(T_),
        G(G_),
        k(k_),
        W(W_),
        S(S_),
        slope_column_valid(frame::truncates_into(c, 1, k_)),
        slope_offset(slope_column_valid ? frame::one_based_position(c) * K_ : 0),
        result{0.0, Unwritable::none, 0} {}

  // Pair i with margin m; false when it stops the pass.
  bool visit(Index i, double m) {
    const Region r = region(m);
    if (r == Region::flat) {
      return true;
    }
    if (!frame::truncates_into(G[i] - 1.0, 0, k - 1)) {
      result.stop = Unwritable::group;
      result.pair = i;
      return false;
    }
    if (!slope_column_valid) {
      result.stop = Unwritable::slope_column;
      result.pair = i;
      return false;
    }
    result.loss = accumulate(result.loss, loss_term(r, m));
    double& w = W[i + frame::shifted_position(G[i]) * K];
    w = w + weight(r, m);
    S[i + slope_offset] = slope(r, m);
    return true;
  }
};

// Path::reference: one pair after the other.
GroupedLoss pass_reference(Pass& pass) {
  for (Index i = 0; i < pass.K; ++i) {
    const double t = pass.T[i];
    const double m = distance::bounded_pair_sqdistance(pass.X, pass.M, pass.P, i, t) - t;
    if (!pass.visit(i, m)) {
      break;
    }
  }
  return pass.result;
}

// The fast paths: the distances of a block of pairs at once (on kPath), then the pairs in
// order, each visited by selects. A flat pair adds +0.0 to the total (which is never -0.0, so
// no bit changes) and writes back the values its row of W and S already holds, in its group's
// column of W if the group index gives one, else in column 0; so W and S must have a column and
// a valid slope column, else Pass::visit takes every pair. A pair that would write outside W or
// S is left to Pass::visit, which stops the pass as the plain loop does. A pending interrupt
// stops the pass between blocks.
template <frame::Path kPath>
GroupedLoss pass_in_blocks(Pass& pass) {
  const bool selects = pass.k >= 1 && pass.slope_column_valid;
  const frame::IndexBounds group_bounds = frame::truncation_bounds(0, pass.k - 1);
  double distances[kMarginBlock];
  frame::Pacer pacer;
  for (Index first = 0; first < pass.K; first += kMarginBlock) {
    const Index count = pass.K - first < kMarginBlock ? pass.K - first : kMarginBlock;
    pacer.spend(frame::work_of(count, frame::row_cost(pass.M)));
    distance::bounded_pair_sqdistances(kPath, pass.X, pass.M, pass.N, pass.P, pass.K, pass.T, first,
                                       count, distances);
    for (Index j = 0; j < count; ++j) {
      const Index i = first + j;
      const Margin h(distances[j] - pass.T[i]);
      const bool written = h.written();
      const double y = pass.G[i] - 1.0;
      const bool group_valid = (y >= group_bounds.low) & (y < group_bounds.high);
      if (!selects || (written & !group_valid)) {
        if (!pass.visit(i, h.m)) {
          return pass.result;
        }
        continue;
      }
      pass.result.loss = accumulate(pass.result.loss, h.loss_term());
      double& w =
          pass.W[i + static_cast<Index>(frame::Scalar::select(group_valid, y, 0.0)) * pass.K];
      w = frame::Scalar::select(written, w + h.weight(), w);
      double& s = pass.S[i + pass.slope_offset];
      s = frame::Scalar::select(written, h.slope(), s);
    }
  }
  return pass.result;
}

}  // namespace

GroupedLoss pair_margin_loss_slopes(frame::Path path, const double* X, frame::Index M,
                                    frame::Index N, const double* P, frame::Index K,
                                    const double* T, const double* G, double c, frame::Index k,
                                    double* W, double* S) {
  using Form = GroupedLoss (*)(Pass&);
  static constexpr frame::Forms<Form> kForms{
      pass_reference,
      pass_in_blocks<frame::Path::baseline>,
      pass_in_blocks<frame::Path::avx2>,
      pass_in_blocks<frame::Path::avx512>,
  };
  Pass pass(X, M, N, P, K, T, G, c, k, W, S);
  return kForms[path](pass);
}

}  // namespace hinge
