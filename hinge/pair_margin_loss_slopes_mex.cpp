// [L, W, S] = pair_margin_loss_slopes(X, P, T, G, c, k): the loss total of the smoothed hinge
// over the margins of the indexed column pairs of X, with each pair's hinge weight in column
// G(i) of the K x k matrix W and its hinge slope in column c of the K x k matrix S.
#include <cmath>

#include "frame/gateway.h"
#include "hinge/pair_margin_loss_slopes.h"

namespace {

constexpr frame::Kernel kKernel{"pair_margin_loss_slopes", 6,
                                "Exactly Six input arguments required.", 3};

void body(frame::Call& call) {
  const frame::Matrix X = call.doubles(1, "data matrix");
  const frame::Matrix P = call.pair_matrix(2, X.cols, frame::IndexForm::one_based);
  const frame::Matrix T = call.doubles(3, "thresholds");
  const frame::Matrix G = call.doubles(4, "group indices");
  const frame::Index K = P.cols;
  call.require_elements(T, K);
  call.require_elements(G, K);
  // The slope column is checked against 1..k only when a pair writes a slope (a call whose
  // pairs are all flat may pass any value), but it must be a number that has an integer part.
  const double c = call.scalar(5, "slope column");
  if (!std::isfinite(c)) {
    call.reject("scalarOutOfRange", "Input 5 (slope column) is %g; it must be finite.", c);
  }
  const frame::Index k = call.whole_scalar(6, "group count", 0, frame::kMaxElements);
  call.addressable(K, k, "weight matrix");

  double* L = call.create_output(0, 1, 1);
  double* W = call.create_output(1, K, k);
  double* S = call.create_output(2, K, k);
  const hinge::GroupedLoss result = hinge::pair_margin_loss_slopes(
      frame::fastest_path(), X.data, X.rows, X.cols, P.data, K, T.data, G.data, c, k, W, S);
  // The pass stopped before writing outside W or S. The outputs are the host's already and
  // are released by it with the error.
  const long long pair = static_cast<long long>(result.pair) + 1;
  switch (result.stop) {
    case hinge::Unwritable::group:
      call.reject_index(G, result.pair, k, "; pair %lld is not flat and writes its weight there",
                        pair);
    case hinge::Unwritable::slope_column:
      call.reject("scalarOutOfRange",
                  "Input 5 (slope column) is %g; its integer part must lie in 1..%lld, since "
                  "pair %lld is not flat and writes its slope there.",
                  c, static_cast<long long>(k), pair);
    case hinge::Unwritable::none:
      break;
  }
  L[0] = result.loss;
}

}  // namespace

KERNELS_GATEWAY(kKernel, body)
