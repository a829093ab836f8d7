#include "frame/gateway.h"

#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <limits>
#include <new>

#include "frame/index_scan.h"
#include "frame/interrupts.h"
#include "frame/unwind_registration.h"

namespace frame {
namespace {

constexpr const char* kTooManyOutputs = "Too many output arguments.";
constexpr const char* kNotDouble = "Input array must be of type double.";

#if defined(_WIN32)
// vsnprintf as the C library on Linux writes: Windows' C libraries (msvcrt through MinGW, and
// Microsoft's) print a NaN without its sign, or with a suffix, where Linux prints "-nan" or
// "nan". Each conversion is formatted on its own, a NaN as Linux writes it, so that a message
// reads the same on every platform.
void format_message(char* out, std::size_t size, const char* format, std::va_list args) {
  std::size_t used = 0;
  const auto append = [&](const char* text, std::size_t length) {
    const std::size_t room = size - 1 - used;
    const std::size_t n = length < room ? length : room;
    std::memcpy(out + used, text, n);
    used += n;
  };
  const char* p = format;
  while (*p != '\0') {
    if (*p != '%') {
      append(p++, 1);
      continue;
    }
    // One conversion: %[flags][width][.precision][length]conversion.
    const char* start = p++;
    const std::size_t flags_width = std::strspn(p, "-+ #0123456789.");
    const std::size_t length = std::strspn(p + flags_width, "hlzjt");
    const char conversion = p[flags_width + length];
    if (conversion == '\0') {
      break;
    }
    p += flags_width + length + 1;
    char piece_format[32];
    const std::size_t piece_length = static_cast<std::size_t>(p - start);
    if (piece_length >= sizeof piece_format) {
      break;
    }
    std::memcpy(piece_format, start, piece_length);
    piece_format[piece_length] = '\0';
    const char* modifier = start + 1 + flags_width;  // the length modifier, `length` characters
    char piece[512];
    int written = 0;
    if (conversion == '%') {
      written = std::snprintf(piece, sizeof piece, "%%");
    } else if (conversion == 's') {
      const char* text = va_arg(args, const char*);
      append(text, std::strlen(text));
      continue;
    } else if (std::strchr("diouxXc", conversion) != nullptr) {
      if (length == 2 && modifier[0] == 'l') {
        written = std::snprintf(piece, sizeof piece, piece_format, va_arg(args, long long));
      } else if (length == 1 && modifier[0] == 'l') {
        written = std::snprintf(piece, sizeof piece, piece_format, va_arg(args, long));
      } else if (length == 1 && modifier[0] == 'z') {
        written = std::snprintf(piece, sizeof piece, piece_format, va_arg(args, std::size_t));
      } else {
        written = std::snprintf(piece, sizeof piece, piece_format, va_arg(args, int));
      }
    } else {  // f, e, g, a and their capitals
      const double x = va_arg(args, double);
      if (std::isnan(x)) {
        const bool capitals = conversion >= 'A' && conversion <= 'Z';
        written = std::snprintf(piece, sizeof piece, "%s%s", std::signbit(x) ? "-" : "",
                                capitals ? "NAN" : "nan");
      } else {
        written = std::snprintf(piece, sizeof piece, piece_format, x);
      }
    }
    if (written > 0) {
      append(piece, static_cast<std::size_t>(written) < sizeof piece
                        ? static_cast<std::size_t>(written)
                        : sizeof piece - 1);
    }
  }
  out[used] = '\0';
}
#else
void format_message(char* out, std::size_t size, const char* format, std::va_list args) {
  std::vsnprintf(out, size, format, args);
}
#endif

void set_failure(Failure& failure, const Kernel& kernel, const char* reason, const char* format,
                 std::va_list args) {
  std::snprintf(failure.identifier, sizeof failure.identifier, "%s:%s", kernel.name, reason);
  format_message(failure.message, sizeof failure.message, format, args);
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

// The host's error and warning calls format their text as printf does: a message is passed
// with every '%' doubled, so that it arrives exactly as written.
struct HostFormat {
  char text[2 * sizeof(Failure::message)];
};

HostFormat host_format(const char* message) {
  HostFormat format;
  std::size_t out = 0;
  for (const char* in = message; *in != '\0'; ++in) {
    if (*in == '%') {
      format.text[out++] = '%';
    }
    format.text[out++] = *in;
  }
  format.text[out] = '\0';
  return format;
}

void raise_host_error(const Failure& failure) {
  mexErrMsgIdAndTxt(failure.identifier, host_format(failure.message).text);
}

void raise_host_warnings(const Warnings& warnings) {
  for (int i = 0; i < warnings.count; ++i) {
    const Failure& warning = warnings.raised[i];
    mexWarnMsgIdAndTxt(warning.identifier, host_format(warning.message).text);
  }
}

// The larger of nlhs and one: the number of output slots a host provides.
int provided_slots(int nlhs) { return nlhs > 1 ? nlhs : 1; }

}  // namespace

Call::Call(const Kernel& kernel, int nlhs, mxArray* plhs[], const mxArray* prhs[],
           Warnings& warnings)
    : kernel_(kernel), nlhs_(nlhs), plhs_(plhs), prhs_(prhs), warnings_(warnings) {}

void Call::warn(const char* reason, const char* format, ...) {
  constexpr int kCapacity = static_cast<int>(sizeof warnings_.raised / sizeof warnings_.raised[0]);
  char identifier[sizeof(Failure::identifier)];
  std::snprintf(identifier, sizeof identifier, "%s:%s", kernel_.name, reason);
  for (int i = 0; i < warnings_.count; ++i) {
    if (std::strcmp(warnings_.raised[i].identifier, identifier) == 0) {
      return;
    }
  }
  if (warnings_.count == kCapacity) {
    return;
  }
  std::va_list args;
  va_start(args, format);
  set_failure(warnings_.raised[warnings_.count++], kernel_, reason, format, args);
  va_end(args);
}

void Call::reject(const char* reason, const char* format, ...) const {
  Rejection rejection;
  std::va_list args;
  va_start(args, format);
  set_failure(rejection.failure, kernel_, reason, format, args);
  va_end(args);
  throw rejection;
}

void Call::reject_index(const Matrix& m, Index offset, Index limit) const {
  reject_index(m, offset, limit, "%s", "");
}

void Call::reject_index(const Matrix& m, Index offset, Index limit, const char* clause, ...) const {
  Rejection rejection;
  Failure& failure = rejection.failure;
  set_failure(failure, kernel_, "indexOutOfRange",
              "Input %d (%s) element %lld is %g, not an index in 1..%lld", m.position, m.what,
              static_cast<long long>(offset + 1), m.data[offset], static_cast<long long>(limit));
  const std::size_t used = std::strlen(failure.message);
  std::va_list args;
  va_start(args, clause);
  format_message(failure.message + used, sizeof failure.message - used, clause, args);
  va_end(args);
  const std::size_t end = std::strlen(failure.message);
  if (end + 1 < sizeof failure.message) {
    failure.message[end] = '.';
    failure.message[end + 1] = '\0';
  }
  throw rejection;
}

namespace {

// A host dimension as an Index. A host with unsigned sizes can report one of 2^63 or more (an
// array of no rows and that many columns, say), which no Index holds; it is held as the largest
// Index, so that it still compares unequal with every size an array can have, and doubles()
// rejects it.
constexpr Index kUnrepresentable = std::numeric_limits<Index>::max();

Index dimension(std::size_t size) {
  return std::uint64_t{size} >= std::uint64_t{kUnrepresentable} ? kUnrepresentable
                                                                : static_cast<Index>(size);
}

// An index x into 1..limit as its form tests it: x - shift must truncate into lo..hi, which is
// trunc(x) in 1..limit for the 1-based form, trunc(x - 1.0) in 0..limit-1 for the shifted one.
struct IndexRange {
  double shift;
  Index lo;
  Index hi;
};

IndexRange index_range(IndexForm form, Index limit) {
  return form == IndexForm::one_based ? IndexRange{0.0, 1, limit} : IndexRange{1.0, 0, limit - 1};
}

}  // namespace

Shape Call::shape(int position) const {
  const mxArray* array = input(position);
  return Shape{dimension(mxGetM(array)), dimension(mxGetN(array)),
               dimension(mxGetNumberOfElements(array))};
}

Matrix Call::doubles(int position, const char* what) const {
  const mxArray* array = input(position);
  if (!mxIsDouble(array) || mxIsComplex(array) || mxIsSparse(array)) {
    reject("notRealDouble", "Input %d (%s) must be a real, full double array.", position, what);
  }
  const Shape s = shape(position);
  if (s.rows == kUnrepresentable || s.cols == kUnrepresentable || s.elements == kUnrepresentable) {
    reject("tooLarge", "Input %d (%s) has more rows, columns or elements than can be addressed.",
           position, what);
  }
  return Matrix{mxGetPr(array), s.rows, s.cols, s.elements, position, what};
}

void Call::require_elements(const Matrix& m, Index needed) const {
  if (m.elements < needed) {
    reject("tooFewElements", "Input %d (%s) holds %lld values; %lld are needed.", m.position,
           m.what, static_cast<long long>(m.elements), static_cast<long long>(needed));
  }
}

Index Call::counted_values(const Matrix& m, CountedBy by) {
  const Index count = by == CountedBy::rows ? m.rows : m.cols;
  require_elements(m, count);
  const Index across = by == CountedBy::rows ? m.cols : m.rows;
  if (count == 1 && across > 1) {
    const bool rows = by == CountedBy::rows;
    warn("firstElementOnly",
         "Input %d (%s) is a %lld x %lld %s, but its values are counted by its %s, so only its "
         "first value was read. Pass a %s, x(:)%s, to read all %lld.",
         m.position, m.what, static_cast<long long>(m.rows), static_cast<long long>(m.cols),
         rows ? "row" : "column", rows ? "rows" : "columns", rows ? "column" : "row",
         rows ? "" : "'", static_cast<long long>(across));
  }
  return count;
}

void Call::require_indices(const Matrix& m, Index count, Index limit, IndexForm form) const {
  require_indices(m, 0, count, limit, form);
}

void Call::require_indices(const Matrix& m, Index first, Index count, Index limit,
                           IndexForm form) const {
  if (count < 1) {
    return;  // no value, and perhaps no data to form a pointer from
  }
  const IndexRange r = index_range(form, limit);
  // One pass of comparisons; only a failed one looks for the first offending value.
  if (scan_indices(fastest_path(), m.data + first, count, 1, r.shift, truncation_bounds(r.lo, r.hi))
          .within) {
    return;
  }
  for (Index i = first; i < first + count; ++i) {
    if (!truncates_into(m.data[i] - r.shift, r.lo, r.hi)) {
      reject_index(m, i, limit);
    }
  }
}

void Call::require_index_matrix(const Matrix& m, Index height, Index columns,
                                IndexForm form) const {
  const Index values = product(height, m.cols, m.what);
  require_elements(m, values);
  require_indices(m, values, columns, form);
}

void Call::warn_if_in_rows(const Matrix& m, Index height, const char* reason, const char* item) {
  if (m.cols == height && m.rows != height) {
    warn(reason,
         "Input %d (%s) is %lld x %lld, but %ss are read one per column (%lld consecutive values "
         "each), so it was taken as %lld %ss. If each row is a %s, pass its transpose "
         "(%lld x %lld).",
         m.position, m.what, static_cast<long long>(m.rows), static_cast<long long>(m.cols), item,
         static_cast<long long>(height), static_cast<long long>(m.cols), item, item,
         static_cast<long long>(m.cols), static_cast<long long>(m.rows));
  }
}

Matrix Call::sized_pair_matrix(int position) {
  const Matrix P = doubles(position, "pair matrix");
  require_elements(P, product(2, P.cols, P.what));
  warn_if_in_rows(P, 2, "pairsInRows", "pair");
  return P;
}

void Call::require_pair_matrix(const Matrix& m, Index columns, IndexForm form) {
  require_index_matrix(m, 2, columns, form);
  warn_if_in_rows(m, 2, "pairsInRows", "pair");
}

void Call::require_triplet_array(const Matrix& m, Index columns, IndexForm form) {
  require_index_matrix(m, 3, columns, form);
  warn_if_triplets_in_rows(m);
}

void Call::warn_if_triplets_in_rows(const Matrix& m) {
  warn_if_in_rows(m, 3, "tripletsInRows", "triplet");
}

Matrix Call::pair_matrix(int position, Index columns, IndexForm form) {
  const Matrix P = doubles(position, "pair matrix");
  require_pair_matrix(P, columns, form);
  return P;
}

void Call::require_point_weights(const Matrix& indices, Index count, Index stride, Index columns,
                                 const Matrix& weights) const {
  // One pass of comparisons that also finds the largest first index: trunc is monotonic, so
  // trunc of the largest is the largest trunc. Only a failed pass looks value by value for the
  // first offending one.
  const IndexScan scan =
      scan_indices(fastest_path(), indices.data, count, stride, 0.0, truncation_bounds(1, columns));
  if (scan.within) {
    require_elements(weights, count > 0 ? one_based_position(scan.largest) + 1 : 0);
    return;
  }
  Index needed = 0;
  for (Index i = 0; i < count; ++i) {
    const double x = indices.data[i * stride];
    if (!truncates_into(x, 1, columns)) {
      reject_index(indices, i * stride, columns);
    }
    const Index weight_count = one_based_position(x) + 1;
    needed = weight_count > needed ? weight_count : needed;
  }
  require_elements(weights, needed);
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
  return whole(scalar(position, what), position, what, lo, hi);
}

Index Call::whole_double(int position, const char* what, Index lo, Index hi) const {
  const Matrix m = doubles(position, what);
  require_elements(m, 1);
  return whole(m.data[0], position, what, lo, hi);
}

Index Call::whole(double value, int position, const char* what, Index lo, Index hi) const {
  if (!truncates_into(value, lo, hi)) {
    reject("scalarOutOfRange", "Input %d (%s) is %g; its integer part must lie in %lld..%lld.",
           position, what, value, static_cast<long long>(lo), static_cast<long long>(hi));
  }
  return static_cast<Index>(value);
}

Index Call::product(Index a, Index b, const char* what) const {
  if (a < 0 || b < 0 || a > kMaxSize || b > kMaxSize || (a > 0 && b > kMaxSize / a)) {
    reject_too_large(what, a, b);
  }
  return a * b;
}

Index Call::addressable(Index a, Index b, const char* what) const {
  // No array may hold more doubles than this build addresses, whatever the host would try: a
  // host that computes the bytes of a x b in a size_t of its own (Octave does) would wrap past
  // 2^64 and hand back a small buffer.
  const Index elements = product(a, b, what);
  if (elements > kMaxElements) {
    reject_too_large(what, a, b);
  }
  return elements;
}

void Call::reject_too_large(const char* what, Index a, Index b) const {
  reject("tooLarge", "The %s would hold %lld x %lld values, more than can be addressed.", what,
         static_cast<long long>(a), static_cast<long long>(b));
}

double* Call::create_output(int slot, Index rows, Index cols) {
  addressable(rows, cols, "output");
  // Both sizes are at least 0 here. A host whose mwSize is narrower than the sizes accepted
  // (32 bits in a 64-bit build) must not see them cut.
  constexpr auto kLargestMwSize = static_cast<std::uintmax_t>(std::numeric_limits<mwSize>::max());
  if (static_cast<std::uintmax_t>(rows) > kLargestMwSize ||
      static_cast<std::uintmax_t>(cols) > kLargestMwSize) {
    reject_too_large("output", rows, cols);
  }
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

double* Call::create_output_before_indices(int slot, Index rows, Index cols, const Matrix& indices,
                                           Index count, Index limit, IndexForm form) {
  try {
    return create_output(slot, rows, cols);
  } catch (...) {
    require_indices(indices, count, limit, form);
    throw;
  }
}

void run(const Kernel& kernel, void (*body)(Call&), int nlhs, mxArray* plhs[], int nrhs,
         const mxArray* prhs[]) {
  Failure failure;
  Warnings warnings;
  bool failed = true;
  if (nrhs != kernel.inputs) {
    set_failure(failure, kernel, "inputCount", "%s", kernel.count_message);
  } else if (nlhs > kernel.max_outputs) {
    set_failure(failure, kernel, "outputCount", "%s", kTooManyOutputs);
  } else if (!mxIsDouble(prhs[0])) {
    set_failure(failure, kernel, "notDouble", "%s", kNotDouble);
  } else {
    try {
      Call call(kernel, nlhs, plhs, prhs, warnings);
      body(call);
      failed = false;
    } catch (const Rejection& rejection) {
      failure = rejection.failure;
    } catch (const Interrupted&) {
      set_failure(failure, kernel, "interrupted", "Interrupted.");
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
  } else {
    raise_host_warnings(warnings);
  }
}

}  // namespace frame
