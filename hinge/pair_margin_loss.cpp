#include "hinge/pair_margin_loss.h"

#include "distance/sqdistance.h"
#include "frame/interrupts.h"
#include "hinge/loss_terms.h"
#include "hinge/smoothed_hinge.h"

namespace hinge {

namespace {

using frame::Index;
using Form = double (*)(const double*, Index, Index, const double*, Index, const double*);

// Path::reference: one pair after the other.
double pair_margin_loss_reference(const double* X, Index M, Index /*N*/, const double* P, Index K,
                                  const double* T) {
  double total = 0.0;
  for (Index i = 0; i < K; ++i) {
    const double t = T[i];
    // A sum stopped above the rounded bound exceeds t + 1, so its margin is flat, as the full
    // distance's would be.
    const double m = distance::bounded_pair_sqdistance(X, M, P, i, t) - t;
    const Region r = region(m);
    if (r != Region::flat) {
      total = accumulate(total, loss_term(r, m));
    }
  }
  return total;
}

// The fast paths: the margins of a block of pairs, then their terms in pair order, both on
// kPath; a pending interrupt stops them between blocks.
template <frame::Path kPath>
double pair_margin_loss_blocks(const double* X, Index M, Index N, const double* P, Index K,
                               const double* T) {
  double total = 0.0;
  double margins[kMarginBlock];
  frame::Pacer pacer;
  for (Index first = 0; first < K; first += kMarginBlock) {
    const Index count = K - first < kMarginBlock ? K - first : kMarginBlock;
    pacer.spend(frame::work_of(count, frame::row_cost(M)));
    distance::bounded_pair_sqdistances(kPath, X, M, N, P, K, T, first, count, margins);
    for (Index j = 0; j < count; ++j) {
      margins[j] = margins[j] - T[first + j];
    }
    total = add_loss_terms<false, false>(kPath, margins, count, total, nullptr, nullptr);
  }
  return total;
}

}  // namespace

double pair_margin_loss(frame::Path path, const double* X, frame::Index M, frame::Index N,
                        const double* P, frame::Index K, const double* T) {
  static constexpr frame::Forms<Form> kForms{
      pair_margin_loss_reference,
      pair_margin_loss_blocks<frame::Path::baseline>,
      pair_margin_loss_blocks<frame::Path::avx2>,
      pair_margin_loss_blocks<frame::Path::avx512>,
  };
  return kForms[path](X, M, N, P, K, T);
}

}  // namespace hinge
