// T = overshoot_columnwise(A, B, rows): for every column i of A, the sum over the anchors
// A(rows(j), i) and the values of column i of B of each amount by which a value exceeds an
// anchor.
#include "frame/gateway.h"
#include "selection/overshoot.h"
#include "selection/overshoot_checks.h"

namespace {

constexpr frame::Kernel kKernel{"overshoot_columnwise", 3, "Three input arguments required.", 3};

void body(frame::Call& call) {
  // The kernel's own check comes first and compares dimensions whatever the classes.
  if (call.shape(2).cols != call.shape(1).cols) {
    call.reject("dimensionMismatch", "%s", selection::kOvershootDimensionMessage);
  }
  const frame::Matrix A = call.doubles(1, "anchor matrix");
  const frame::Matrix B = call.doubles(2, "value matrix");
  const frame::Matrix R = call.doubles(3, "anchor rows");
  selection::require_anchor_rows(call, A, R);
  // Only the first output is created, whatever the number requested.
  double* totals = call.create_output(0, 1, A.cols);
  selection::overshoot_columnwise(frame::fastest_path(), A.data, A.rows, A.cols, B.data, B.rows,
                                  R.data, R.elements, totals);
}

}  // namespace

KERNELS_GATEWAY(kKernel, body)
