// S = triplet_rank1_sum(X, triplet_array, weights): the weighted sum over index triplets of
// (x_i - x_k)(x_i - x_k)' - (x_i - x_j)(x_i - x_j)', as a 1 x M*M row.
#include "assembly/triplet_rank1_sum.h"
#include "frame/gateway.h"
#include "frame/scratch.h"

namespace {

constexpr frame::Kernel kKernel{"triplet_rank1_sum", 3, "Exactly three input arguments required.",
                                1};

void body(frame::Call& call) {
  const frame::Matrix X = call.doubles(1, "data matrix");
  const frame::Matrix triplets = call.doubles(2, "triplet array");
  const frame::Matrix weights = call.doubles(3, "triplet weights");
  const frame::Index M = X.rows;
  const frame::Index T = triplets.cols;
  call.require_triplet_array(triplets, X.cols, frame::IndexForm::shifted);
  if (M > 0) {
    // The weights are read only when there are rows to sum over.
    call.require_elements(weights, T);
  }
  double* S = call.create_output(0, 1, call.product(M, M, "rank-one sum"));
  const frame::Path path = frame::fastest_path();
  const frame::Scratch scratch(assembly::triplet_rank1_sum_scratch(path, M, T));
  assembly::triplet_rank1_sum(path, X.data, M, triplets.data, T, weights.data, S, scratch.data());
}

}  // namespace

KERNELS_GATEWAY(kKernel, body)
