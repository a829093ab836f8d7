#include "frame/gateway.h"

#include <cstdarg>
#include <cstdio>
#include <exception>
#include <limits>
#include <new>

#include "frame/index_scan.h"

namespace frame {
namespace {

constexpr const char* kTooManyOutputs = "Too many output arguments.";
constexpr const char* kNotDouble = "Input array must be of type double.";

void set_failure(Failure& failure, const Kernel& kernel, const char* reason, const char* format,
                 std::va_list args) {
  std::snprintf(failure.identifier, sizeof failure.identifier, "%s:%s", kernel.name, reason);
  std::vsnprintf(failure.message, sizeof failure.message, format, args);
}

void set_failure(Failure& failure, const Kernel& kernel, const char* reason, const char* format,
                 ...) KERNELS_PRINTF_FORMAT(4, 5);

void set_failure(Failure& failure, const Kernel& kernel, const char* reason, const char* format,
                 ...) {
  std::va_list args;
  va_start(args, format);
  set_failure(failure, kernel, reason, format, args);
  va_end(args);
}

// The host's error call formats its text as printf does: pass the message with every '%'
// doubled, so that it arrives exactly as written.
void raise_host_error(const Failure& failure) {
  char format[2 * sizeof failure.message];
  std::size_t out = 0;
  for (const char* in = failure.message; *in != '\0'; ++in) {
    if (*in == '%') {
      format[out++] = '%';
    }
    format[out++] = *in;
  }
  format[out] = '\0';
  mexErrMsgIdAndTxt(failure.identifier, format);
}

// The larger of nlhs and one: the number of output slots a host provides.
int provided_slots(int nlhs) { return nlhs > 1 ? nlhs : 1; }

}  // namespace

Call::Call(const Kernel& kernel, int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[])
    : kernel_(kernel), nlhs_(nlhs), plhs_(plhs), prhs_(prhs) {
  (void)nrhs;  // run() has checked it against kernel.inputs
}

void Call::reject(const char* reason, const char* format, ...) const {
  Rejection rejection;
  std::va_list args;
  va_start(args, format);
  set_failure(rejection.failure, kernel_, reason, format, args);
  va_end(args);
  throw rejection;
}

Shape Call::shape(int position) const {
  const mxArray* array = input(position);
  return Shape{static_cast<Index>(mxGetM(array)), static_cast<Index>(mxGetN(array)),
               static_cast<Index>(mxGetNumberOfElements(array))};
}

Matrix Call::doubles(int position, const char* what) const {
  const mxArray* array = input(position);
  if (!mxIsDouble(array) || mxIsComplex(array) || mxIsSparse(array)) {
    reject("notRealDouble", "Input %d (%s) must be a real, full double array.", position, what);
  }
  const Shape s = shape(position);
  return Matrix{mxGetPr(array), s.rows, s.cols, s.elements};
}

void Call::require_elements(const Matrix& m, int position, const char* what, Index needed) const {
  if (m.elements < needed) {
    reject("tooFewElements", "Input %d (%s) holds %lld values; %lld are needed.", position, what,
           static_cast<long long>(m.elements), static_cast<long long>(needed));
  }
}

void Call::require_indices(const double* values, Index count, int position, const char* what,
                           Index limit) const {
  // One pass of comparisons; only a failed one looks for the first offending value.
  if (scan_indices(fastest_path(), values, count, 1, 0.0, truncation_bounds(1, limit)).within) {
    return;
  }
  for (Index i = 0; i < count; ++i) {
    if (!truncates_into(values[i], 1, limit)) {
      reject("indexOutOfRange", "Input %d (%s) element %lld is %g, not an index in 1..%lld.",
             position, what, static_cast<long long>(i + 1), values[i],
             static_cast<long long>(limit));
    }
  }
}

void Call::require_shifted_indices(const double* values, Index count, int position,
                                   const char* what, Index limit) const {
  if (scan_indices(fastest_path(), values, count, 1, 1.0, truncation_bounds(0, limit - 1)).within) {
    return;
  }
  for (Index i = 0; i < count; ++i) {
    if (!truncates_into(values[i] - 1.0, 0, limit - 1)) {
      reject("indexOutOfRange", "Input %d (%s) element %lld is %g, not an index in 1..%lld.",
             position, what, static_cast<long long>(i + 1), values[i],
             static_cast<long long>(limit));
    }
  }
}

Matrix Call::pair_matrix(int position, Index columns) const {
  const char* what = "pair matrix";
  const Matrix P = doubles(position, what);
  const Index values = product(2, P.cols, what);
  require_elements(P, position, what, values);
  require_indices(P.data, values, position, what, columns);
  return P;
}

double Call::scalar(int position, const char* what) const {
  const mxArray* array = input(position);
  if (!(mxIsNumeric(array) || mxIsLogical(array)) || mxIsComplex(array) || mxIsSparse(array) ||
      mxGetNumberOfElements(array) < 1) {
    reject("notRealScalar", "Input %d (%s) must be a real numeric scalar.", position, what);
  }
  return mxGetScalar(array);
}

Index Call::whole_scalar(int position, const char* what, Index lo, Index hi) const {
  const double value = scalar(position, what);
  if (!truncates_into(value, lo, hi)) {
    reject("scalarOutOfRange", "Input %d (%s) is %g; its integer part must lie in %lld..%lld.",
           position, what, value, static_cast<long long>(lo), static_cast<long long>(hi));
  }
  return static_cast<Index>(value);
}

Index Call::product(Index a, Index b, const char* what) const {
  if (a < 0 || b < 0 || (a > 0 && b > std::numeric_limits<Index>::max() / a)) {
    reject("tooLarge", "The %s would hold %lld x %lld values, more than can be addressed.", what,
           static_cast<long long>(a), static_cast<long long>(b));
  }
  return a * b;
}

double* Call::create_output(int slot, Index rows, Index cols) {
  product(rows, cols, "output");
  // A host that cannot provide the array returns null or throws its own exception (Octave
  // does); either way the call ends with the kernel's out-of-memory error.
  mxArray* array = nullptr;
  try {
    array = mxCreateDoubleMatrix(static_cast<mwSize>(rows), static_cast<mwSize>(cols), mxREAL);
  } catch (...) {
    array = nullptr;
  }
  if (array == nullptr) {
    throw std::bad_alloc();
  }
  if (slot < provided_slots(nlhs_)) {
    plhs_[slot] = array;
  }
  return mxGetPr(array);
}

void run(const Kernel& kernel, void (*body)(Call&), int nlhs, mxArray* plhs[], int nrhs,
         const mxArray* prhs[]) {
  Failure failure;
  bool failed = true;
  if (nrhs != kernel.inputs) {
    set_failure(failure, kernel, "inputCount", "%s", kernel.count_message);
  } else if (nlhs > kernel.max_outputs) {
    set_failure(failure, kernel, "outputCount", "%s", kTooManyOutputs);
  } else if (!mxIsDouble(prhs[0])) {
    set_failure(failure, kernel, "notDouble", "%s", kNotDouble);
  } else {
    try {
      Call call(kernel, nlhs, plhs, nrhs, prhs);
      body(call);
      failed = false;
    } catch (const Rejection& rejection) {
      failure = rejection.failure;
    } catch (const std::bad_alloc&) {
      set_failure(failure, kernel, "outOfMemory", "Out of memory.");
    } catch (const std::exception& e) {
      set_failure(failure, kernel, "internal", "Internal error: %s", e.what());
    } catch (...) {
      set_failure(failure, kernel, "internal", "Internal error.");
    }
  }
  if (failed) {
    raise_host_error(failure);
  }
}

}  // namespace frame
