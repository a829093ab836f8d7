// The frame that every kernel's gateway follows.
//
// A gateway is a body function that reads its inputs through a Call, checks them, creates its
// outputs and calls its core operation. run() is the whole of mexFunction: it makes the three
// entry checks in their order (input count, output count, class of the first input), then runs
// the body, then, only once the body has succeeded, raises the warnings it recorded (an input
// read in another orientation than it was plainly meant). Every failure, whether one of those
// checks, a rejection by the body, a failed allocation or any other C++ exception, is turned
// into the host's error only after the body has unwound: the host's error call never returns,
// so nothing that needs a destructor may be alive when it is made, and no exception may leave
// mexFunction. A core stopped by the host's interrupt (frame/interrupts.h) ends the call so
// too, with "<kernel>:interrupted". A host may turn a warning into an error
// (warning('error', id)), so the warnings are raised in the same state.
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

// The warnings of one call (at most four reasons; a kernel has one at most), each an identifier
// "<kernel>:<reason>" and a message held as a Failure's are. run() raises them only once the
// body has succeeded, so that a call that fails warns of nothing, and each reason once.
struct Warnings {
  Failure raised[4];
  int count = 0;
};

// How a gateway's 1-based index x gives a 0-based position: trunc(x) - 1 (one_based_position
// in frame/index.h) or trunc(x - 1.0) (shifted_position), as the kernel's core converts it.
enum class IndexForm { one_based, shifted };

// A real, full double array read in place, with the input position and the name it has in the
// messages ("pair matrix"), so that every check of it names it alike.
struct Matrix {
  const double* data;
  Index rows;
  Index cols;
  Index elements;
  int position;      // 1-based, as the messages count inputs
  const char* what;  // its name in the messages
};

// Which dimension of an input counts its values.
enum class CountedBy { rows, columns };

// The dimensions of an input, whatever its class.
struct Shape {
  Index rows;
  Index cols;
  Index elements;
};

// What a body sees of one call. Inputs are named by their 1-based position, as the messages
// name them, and `what`, the input's name in the messages.
class Call {
 public:
  // The call's warnings are recorded in `warnings`, which starts empty.
  Call(const Kernel& kernel, int nlhs, mxArray* plhs[], const mxArray* prhs[], Warnings& warnings);

  // The dimensions of input `position`, read without any check of its class.
  Shape shape(int position) const;

  // Input `position` as a real, full double array; any other class, a complex or a sparse
  // array is rejected, since its data cannot be read as that many doubles.
  Matrix doubles(int position, const char* what) const;

  // Rejects `m` when it holds fewer than `needed` values.
  void require_elements(const Matrix& m, Index needed) const;

  // The number of values of `m` as its kernel counts them, its row or its column count;
  // rejects `m` when it holds fewer values than that. A vector of the other orientation with
  // more than one element (a 1 x n row counted by rows, an n x 1 column counted by columns)
  // counts one: only its first element is read, and the call warns "<kernel>:firstElementOnly".
  Index counted_values(const Matrix& m, CountedBy by);

  // Rejects `m` unless each of its first `count` values (it holds that many) is a 1-based
  // index into 1..limit in the given form.
  void require_indices(const Matrix& m, Index count, Index limit, IndexForm form) const;

  // require_indices() over values first..first+count-1 of `m` (it holds them), for a body that
  // checks its indices block by block just before its core reads them; an offending value is
  // named by its place in the whole of `m`.
  void require_indices(const Matrix& m, Index first, Index count, Index limit,
                       IndexForm form) const;

  // Rejects `m` unless it is a 2 x K pair matrix, K its column count: at least 2K values, each
  // a 1-based column index into 1..columns in the given form. A K x 2 matrix with K other than
  // 2 is read as two pairs of consecutive values, as any array is; the call then warns
  // "<kernel>:pairsInRows", since it plainly holds one pair per row.
  void require_pair_matrix(const Matrix& m, Index columns, IndexForm form);

  // Input `position` read as doubles and sized as a pair matrix (at least 2K values, K its
  // column count), its indices left to the body's require_indices(); warns as
  // require_pair_matrix() does.
  Matrix sized_pair_matrix(int position);

  // Rejects `m` unless it is a 3 x T triplet array, T its column count: at least 3T values,
  // each a 1-based column index into 1..columns in the given form. Warns as
  // warn_if_triplets_in_rows() does.
  void require_triplet_array(const Matrix& m, Index columns, IndexForm form);

  // Warns "<kernel>:tripletsInRows" when the triplet array `m` is T x 3 with T other than 3: it
  // is read as three triplets of consecutive values, although it plainly holds one triplet per
  // row. For a kernel that checks its triplets itself.
  void warn_if_triplets_in_rows(const Matrix& m);

  // Input `position` read as doubles and checked as a pair matrix at once.
  Matrix pair_matrix(int position, Index columns, IndexForm form);

  // The point weights of pairs that take the weight of their first index. A first index x
  // selects its column as trunc(x - 1.0) but its weight as trunc(x) - 1; the two agree for
  // every x of 1 or more, and for x strictly between 0 and 1 the weight position is -1,
  // outside the weights. So rejects `indices` unless each of its `count` first indices
  // (elements 0, stride, 2 * stride, ...) also truncates into 1..columns, then rejects
  // `weights` unless it holds a value at the largest weight position.
  void require_point_weights(const Matrix& indices, Index count, Index stride, Index columns,
                             const Matrix& weights) const;

  // Input `position` as a scalar read by value (mxGetScalar): any numeric or logical class,
  // at least one element, not sparse or complex.
  double scalar(int position, const char* what) const;

  // scalar() that must be finite with a truncation in lo..hi; returns the truncation.
  Index whole_scalar(int position, const char* what, Index lo, Index hi) const;

  // The first value of input `position` read as doubles (doubles(), at least one value), which
  // must be finite with a truncation in lo..hi; returns the truncation.
  Index whole_double(int position, const char* what, Index lo, Index hi) const;

  // a * b for sizes (both at least 0), rejected as too large when a, b or a * b exceeds
  // kMaxSize: when it does not fit in 64 bits, or in a 32-bit build beyond what it can address.
  Index product(Index a, Index b, const char* what) const;

  // product() of the dimensions of an a x b array called `what`, also rejected as too large
  // when one array could not hold that many doubles (kMaxElements).
  Index addressable(Index a, Index b, const char* what) const;

  // Creates output `slot` (0-based) as a zero-filled real double rows x cols matrix and stores
  // it when the host provides that slot (the larger of nlhs and one). Returns its data. Sizes
  // that addressable() rejects, or that the host's mwSize cannot hold, are rejected as too
  // large before the host is asked.
  double* create_output(int slot, Index rows, Index cols);

  // Records the warning "<kernel>:<reason>" with the formatted message, raised once the body
  // has succeeded. A reason already recorded in this call is not recorded again.
  void warn(const char* reason, const char* format, ...) KERNELS_PRINTF_FORMAT(3, 4);
  // create_output() for a body that checks `count` values of `indices` (into 1..limit) only
  // after it, as its core reads them: when the output cannot be created, the indices are
  // checked first, so that an index outside is the call's error as when the check comes first.
  double* create_output_before_indices(int slot, Index rows, Index cols, const Matrix& indices,
                                       Index count, Index limit, IndexForm form);

  // Ends the body with the error "<kernel>:<reason>" and the formatted message.
  [[noreturn]] void reject(const char* reason, const char* format, ...) const
      KERNELS_PRINTF_FORMAT(3, 4);

  // Ends the body with the error "<kernel>:indexOutOfRange": element `offset` (0-based) of `m`
  // is not an index into 1..limit. The second form adds the formatted `clause` after the
  // message's own words, before its full stop.
  [[noreturn]] void reject_index(const Matrix& m, Index offset, Index limit) const;
  [[noreturn]] void reject_index(const Matrix& m, Index offset, Index limit, const char* clause,
                                 ...) const KERNELS_PRINTF_FORMAT(5, 6);

 private:
  const mxArray* input(int position) const { return prhs_[position - 1]; }

  // Rejects `m` unless it is an index matrix of `height` rows (pairs, triplets).
  void require_index_matrix(const Matrix& m, Index height, Index columns, IndexForm form) const;

  // Warns "<kernel>:<reason>" when `m`, read as `height` indices per column, has `height`
  // columns but another row count, so that it plainly holds one `item` per row.
  void warn_if_in_rows(const Matrix& m, Index height, const char* reason, const char* item);

  // `value`, read from input `position`, finite with a truncation in lo..hi; its truncation.
  Index whole(double value, int position, const char* what, Index lo, Index hi) const;

  // Ends the body with the error "<kernel>:tooLarge" for an a x b array called `what`.
  [[noreturn]] void reject_too_large(const char* what, Index a, Index b) const;

  const Kernel& kernel_;
  int nlhs_;
  mxArray** plhs_;
  const mxArray** prhs_;
  Warnings& warnings_;
};

// The gateway: entry checks, then body, then the host's error if anything failed, else the
// warnings the body recorded.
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
