// S = link_rank1_sum(X, pair_matrix, weights): the sum over index pairs (i, j) of
// v_i * (x_i - x_j)(x_i - x_j)', as a 1 x M*M row.
#include "assembly/link_rank1_sum.h"
#include "frame/gateway.h"
#include "frame/scratch.h"

namespace {

constexpr frame::Kernel kKernel{"link_rank1_sum", 3, "Exactly three input arguments required.", 1};

void body(frame::Call& call) {
  const frame::Matrix X = call.doubles(1, "data matrix");
  const frame::Matrix pairs = call.doubles(2, "pair matrix");
  const frame::Matrix weights = call.doubles(3, "point weights");
  const frame::Index M = X.rows;
  const frame::Index K = pairs.cols;
  call.require_pair_matrix(pairs, X.cols, frame::IndexForm::shifted);
  if (M > 0) {
    // The weights are read only when there are rows to sum over.
    call.require_point_weights(pairs, K, 2, X.cols, weights);
  }
  double* S = call.create_output(0, 1, call.product(M, M, "rank-one sum"));
  const frame::Path path = frame::fastest_path();
  const frame::Scratch scratch(assembly::link_rank1_sum_scratch(path, M, K));
  assembly::link_rank1_sum(path, X.data, M, pairs.data, K, weights.data, S, scratch.data());
}

}  // namespace

KERNELS_GATEWAY(kKernel, body)
