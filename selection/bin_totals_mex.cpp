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
  // The indices are checked as they are summed, into the output created first; a failed call
  // raises what checking them first raises.
  double* totals = call.create_output_before_indices(0, B, 1, I, n, B, frame::IndexForm::one_based);
  const frame::Index stop = selection::bin_totals_checked(V.data, I.data, n, B, totals);
  if (stop < n) {
    call.reject_index(I, stop, B);  // the host releases the output with the error
  }
}

}  // namespace

KERNELS_GATEWAY(kKernel, body)
