// s = link_scaled_sqnorms(X, I, J, weights): for every pair p the squared distance of columns
// I(p) and J(p) of X, each term scaled by the point weight of I(p), as a K x 1 column.
#include "assembly/link_scaled_sqnorms.h"
#include "frame/gateway.h"
#include "frame/scratch.h"

namespace {

constexpr frame::Kernel kKernel{"link_scaled_sqnorms", 4, "Exactly four input arguments required.",
                                1};
constexpr const char* kLengthMessage = "Hey Quorp! Both index vectors must have same length!\n";

void body(frame::Call& call) {
  // Only the element counts are compared, whatever the class or shape of the two inputs.
  if (call.shape(2).elements != call.shape(3).elements) {
    call.reject("indexLengths", "%s", kLengthMessage);
  }
  const frame::Matrix X = call.doubles(1, "data matrix");
  const frame::Matrix I = call.doubles(2, "first index vector");
  const frame::Matrix J = call.doubles(3, "second index vector");
  const frame::Matrix weights = call.doubles(4, "point weights");
  const frame::Index M = X.rows;
  const frame::Index K = I.elements;
  call.require_indices(I, K, X.cols, frame::IndexForm::shifted);
  call.require_indices(J, K, X.cols, frame::IndexForm::shifted);
  if (M > 0) {
    // The weights are read only when there are rows to sum over.
    call.require_point_weights(I, K, 1, X.cols, weights);
  }
  double* s = call.create_output(0, K, 1);
  const frame::Scratch difference(M);
  assembly::link_scaled_sqnorms(frame::fastest_path(), X.data, M, X.cols, I.data, J.data, K,
                                weights.data, s, difference.data());
}

}  // namespace

KERNELS_GATEWAY(kKernel, body)
