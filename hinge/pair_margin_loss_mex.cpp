// L = pair_margin_loss(X, P, T): the loss total of the smoothed hinge over the margins of the
// indexed column pairs of X, each its bounded squared distance minus its threshold.
#include "frame/gateway.h"
#include "hinge/pair_margin_loss.h"

namespace {

constexpr frame::Kernel kKernel{"pair_margin_loss", 3, "Exactly Three input arguments required.",
                                1};

void body(frame::Call& call) {
  const frame::Matrix X = call.doubles(1, "data matrix");
  const frame::Matrix P = call.pair_matrix(2, X.cols, frame::IndexForm::one_based);
  const frame::Matrix T = call.doubles(3, "thresholds");
  const frame::Index K = P.cols;
  call.require_elements(T, K);
  double* L = call.create_output(0, 1, 1);
  L[0] = hinge::pair_margin_loss(frame::fastest_path(), X.data, X.rows, X.cols, P.data, K, T.data);
}

}  // namespace

KERNELS_GATEWAY(kKernel, body)
