// pair_sqnorms_capped(X, P, T): the squared distance of every indexed column pair of X, summed
// in one running sum that stops once it passes the pair's threshold plus one.
#include "distance/pair_sqnorms_capped.h"
#include "frame/gateway.h"

namespace {

constexpr frame::Kernel kKernel{"pair_sqnorms_capped", 3, "Exactly Three input arguments required.",
                                1};

void body(frame::Call& call) {
  const frame::Matrix X = call.doubles(1, "data matrix");
  const frame::Matrix P = call.pair_matrix(2, X.cols, frame::IndexForm::one_based);
  const frame::Matrix T = call.doubles(3, "thresholds");
  const frame::Index K = P.cols;
  call.require_elements(T, K);
  double* D = call.create_output(0, K, 1);
  distance::pair_sqnorms_capped(frame::fastest_path(), X.data, X.rows, X.cols, P.data, K, T.data,
                                D);
}

}  // namespace

KERNELS_GATEWAY(kKernel, body)
