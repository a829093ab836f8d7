// [V, R] = k_lowest(A, k): the k smallest values of every column of A, ascending, and the
// 1-based rows they came from.
#include "frame/gateway.h"
#include "selection/k_lowest.h"

namespace {

constexpr frame::Kernel kKernel{"k_lowest", 2, "Two input arguments required.", 2};

// The fill value: the first element of what the host's function "inf" returns. The array
// belongs to the host, which releases it when the call ends.
double host_infinity(const frame::Call& call) {
  mxArray* answer[1] = {nullptr};
  int status = 1;
  try {
    status = mexCallMATLAB(1, answer, 0, nullptr, "inf");
  } catch (...) {
    status = 1;  // a host that raises the called function's error as an exception (Octave)
  }
  if (status != 0 || answer[0] == nullptr) {
    call.reject("infFailed", "Calling the function inf failed; there is no fill value.");
  }
  if (!mxIsDouble(answer[0]) || mxIsSparse(answer[0]) || mxGetNumberOfElements(answer[0]) < 1) {
    call.reject("infNotDouble", "The function inf returned no double value to fill with.");
  }
  return mxGetPr(answer[0])[0];
}

void body(frame::Call& call) {
  const frame::Matrix A = call.doubles(1, "data matrix");
  const frame::Index k = call.whole_double(2, "selection size", 0, frame::kMaxElements);
  const double fill = host_infinity(call);
  double* values = call.create_output(0, k, A.cols);
  double* rows = call.create_output(1, k, A.cols);
  selection::k_lowest(frame::fastest_path(), A.data, A.rows, A.cols, k, fill, values, rows);
}

}  // namespace

KERNELS_GATEWAY(kKernel, body)
