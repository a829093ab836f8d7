// pair_sqnorms(X, P): the squared distance of every indexed column pair of X.
#include "distance/pair_sqnorms.h"
#include "frame/gateway.h"

namespace {

constexpr frame::Kernel kKernel{"pair_sqnorms", 2, "Exactly Two input arguments required.", 1};

void body(frame::Call& call) {
  const frame::Matrix X = call.doubles(1, "data matrix");
  const frame::Matrix P = call.pair_matrix(2, X.cols, frame::IndexForm::one_based);
  const frame::Index K = P.cols;
  double* D = call.create_output(0, K, 1);
  distance::pair_sqnorms(frame::fastest_path(), X.data, X.rows, X.cols, P.data, K, D);
}

}  // namespace

KERNELS_GATEWAY(kKernel, body)
