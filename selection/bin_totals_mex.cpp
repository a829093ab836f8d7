// T = bin_totals(values, bins, B): the B x 1 sums of values(i) into bin trunc(bins(i)), over
// the first column of values.
#include "frame/gateway.h"
#include "selection/bin_totals.h"

namespace {

constexpr frame::Kernel kKernel{"bin_totals", 3, "Exactly Three input arguments required.", 1};

void body(frame::Call& call) {
  // The value count is the row count: a row vector contributes its first value only, with a
  // warning.
  const frame::Matrix V = call.doubles(1, "values");
  const frame::Index n = call.counted_values(V, frame::CountedBy::rows);
  const frame::Matrix I = call.doubles(2, "bin indices");
  call.require_elements(I, n);
  const frame::Index B = call.whole_scalar(3, "bin count", 0, frame::kMaxElements);
  call.require_indices(I, n, B, frame::IndexForm::one_based);
  double* totals = call.create_output(0, B, 1);
  selection::bin_totals(V.data, I.data, n, totals);
}

}  // namespace

KERNELS_GATEWAY(kKernel, body)
