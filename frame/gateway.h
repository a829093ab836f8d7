// The frame that every kernel's gateway follows.
//
// A gateway is a body function that reads its inputs through a Call, checks them, creates its
// outputs and calls its core operation. run() is the whole of mexFunction: it makes the three
// entry checks in their order (input count, output count, class of the first input), then runs
// the body. Every failure, whether one of those checks, a rejection by the body, a failed
// allocation or any other C++ exception, is turned into the host's error only after the body
// has unwound: the host's error call never returns, so nothing that needs a destructor may be
// alive when it is made, and no exception may leave mexFunction.
#ifndef FRAME_GATEWAY_H
#define FRAME_GATEWAY_H

#include "frame/dispatch.h"  // fastest_path(), the path every gateway gives its core
#include "frame/host.h"
#include "frame/index.h"

#if defined(__GNUC__)
#define KERNELS_PRINTF_FORMAT(format_arg, first_arg) \
  __attribute__((format(printf, format_arg, first_arg)))
#else
#define KERNELS_PRINTF_FORMAT(format_arg, first_arg)
#endif

// The export of mexFunction: a DLL export on Windows, where symbols have no visibility (and the
// linker would otherwise export every global symbol); default visibility elsewhere, where
// everything else is hidden.
#if defined(_WIN32)
#define KERNELS_EXPORT __declspec(dllexport)
#elif defined(__GNUC__)
#define KERNELS_EXPORT __attribute__((visibility("default")))
#else
#define KERNELS_EXPORT
#endif

namespace frame {

// The frame's values for one kernel.
struct Kernel {
  const char* name;           // the function's name; first part of every error identifier
  int inputs;                 // the exact input count
  const char* count_message;  // raised when the input count differs
  int max_outputs;            // more requested outputs raise "Too many output arguments."
};

// A failed check: identifier "<kernel>:<reason>" and message, held in fixed storage so that it
// needs no destructor when the host's error call leaves the gateway.
struct Failure {
  char identifier[128];
  char message[512];
};

// Thrown by the checks of a body; run() catches it and raises the host's error.
struct Rejection {
  Failure failure;
};

// A real, full double array read in place.
struct Matrix {
  const double* data;
  Index rows;
  Index cols;
  Index elements;
};

// The dimensions of an input, whatever its class.
struct Shape {
  Index rows;
  Index cols;
  Index elements;
};

// What a body sees of one call. Inputs are named by their 1-based position, as the messages
// name them; `what` is the input's name in the messages ("pair matrix").
class Call {
 public:
  Call(const Kernel& kernel, int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

  // The dimensions of input `position`, read without any check of its class.
  Shape shape(int position) const;

  // Input `position` as a real, full double array; any other class, a complex or a sparse
  // array is rejected, since its data cannot be read as that many doubles.
  Matrix doubles(int position, const char* what) const;

  // Rejects `m`, input `position`, when it holds fewer than `needed` values.
  void require_elements(const Matrix& m, int position, const char* what, Index needed) const;

  // Rejects input `position` unless every one of values[0..count) is a 1-based index whose
  // truncation lies in 1..limit (the conversion trunc(x) - 1).
  void require_indices(const double* values, Index count, int position, const char* what,
                       Index limit) const;

  // Rejects input `position` unless every one of values[0..count) gives a position
  // trunc(x - 1.0) in 0..limit-1 (the conversion formed in double first).
  void require_shifted_indices(const double* values, Index count, int position, const char* what,
                               Index limit) const;

  // Input `position` as a 2 x K pair matrix, K its column count: a real, full double array of
  // at least 2K values, each a 1-based column index in 1..columns (trunc(x) - 1).
  Matrix pair_matrix(int position, Index columns) const;

  // Input `position` as a scalar read by value (mxGetScalar): any numeric or logical class,
  // at least one element, not sparse or complex.
  double scalar(int position, const char* what) const;

  // scalar() that must be finite with a truncation in lo..hi; returns the truncation.
  Index whole_scalar(int position, const char* what, Index lo, Index hi) const;

  // a * b for sizes (both at least 0), rejected as too large when a, b or a * b exceeds
  // kMaxSize: when it does not fit in 64 bits, or in a 32-bit build beyond what it can address.
  Index product(Index a, Index b, const char* what) const;

  // Creates output `slot` (0-based) as a zero-filled real double rows x cols matrix and stores
  // it when the host provides that slot (the larger of nlhs and one). Returns its data. Sizes
  // that product() rejects, or that the host's mwSize cannot hold, are rejected as too large
  // before the host is asked.
  double* create_output(int slot, Index rows, Index cols);

  // Ends the body with the error "<kernel>:<reason>" and the formatted message.
  [[noreturn]] void reject(const char* reason, const char* format, ...) const
      KERNELS_PRINTF_FORMAT(3, 4);

  int requested_outputs() const { return nlhs_; }

 private:
  const mxArray* input(int position) const { return prhs_[position - 1]; }

  // Ends the body with the error "<kernel>:tooLarge" for an a x b array called `what`.
  [[noreturn]] void reject_too_large(const char* what, Index a, Index b) const;

  const Kernel& kernel_;
  int nlhs_;
  mxArray** plhs_;
  const mxArray** prhs_;
};

// The gateway: entry checks, then body, then the host's error if anything failed.
void run(const Kernel& kernel, void (*body)(Call&), int nlhs, mxArray* plhs[], int nrhs,
         const mxArray* prhs[]);

}  // namespace frame

// Defines mexFunction, the only symbol a deliverable exports, as run(kernel, body).
#define KERNELS_GATEWAY(kernel, body)                                             \
  extern "C" KERNELS_EXPORT void mexFunction(int nlhs, mxArray* plhs[], int nrhs, \
                                             const mxArray* prhs[]) {             \
    frame::run(kernel, body, nlhs, plhs, nrhs, prhs);                             \
  }

#endif  // FRAME_GATEWAY_H
