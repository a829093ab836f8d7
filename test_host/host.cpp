// The in-process test host: the host operations of host_api.h and the calls of test_host.h.
#if defined(_WIN32)
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <type_traits>

#include "test_host/test_host.h"

// Loads a kernel library, calls its mexFunction on arrays the test built, and supplies the mx and
// mex functions the kernel calls back into. Arrays made by those callbacks are recorded in the
// CallState behind current_call; an error call copies its text there and jumps back into invoke.
// Deliverable::call then sorts the record: stored outputs go to the result, the rest is deleted,
// and the inputs are compared with copies taken before the call. The storage limit, the inf answer
// and the stack shift are process-wide settings, so a test sets them before the work they should
// affect.
struct test_host_array {
  mxClassID class_id = mxDOUBLE_CLASS;
  bool complex = false;
  bool sparse = false;
  std::size_t rows = 0;
  std::size_t cols = 0;
  std::size_t stored = 0;  // elements held: rows * cols, or the nonzeros of a sparse array
  std::unique_ptr<unsigned char[]> real;
  std::unique_ptr<unsigned char[]> imaginary;
};

// calls fn(arg) with the stack pointer `shift` bytes below a 32-byte boundary at the call
// (before the return address is pushed), as a host that keeps another stack alignment would.
extern "C" void kernels_call_shifted(void (*fn)(void*), void* arg, std::size_t shift);

#if defined(__x86_64__) && defined(_WIN32)
// Microsoft x64: fn in rcx, arg in rdx, shift in r8; 32 bytes of home space for the callee. The
// frame is described to the unwinder, which a longjmp walks through.
asm(R"(
  .text
  .globl kernels_call_shifted
  .def kernels_call_shifted; .scl 2; .type 32; .endef
  .seh_proc kernels_call_shifted
kernels_call_shifted:
  pushq %rbp
  .seh_pushreg %rbp
  movq %rsp, %rbp
  .seh_setframe %rbp, 0
  .seh_endprologue
  andq $-32, %rsp
  subq %r8, %rsp
  subq $32, %rsp
  movq %rcx, %rax
  movq %rdx, %rcx
  callq *%rax
  movq %rbp, %rsp
  popq %rbp
  retq
  .seh_endproc
)");
#elif defined(__x86_64__) && defined(__linux__)
// System V x86-64: fn in rdi, arg in rsi, shift in rdx.
asm(R"(
  .text
  .globl kernels_call_shifted
  .hidden kernels_call_shifted
  .type kernels_call_shifted, @function
kernels_call_shifted:
  .cfi_startproc
  pushq %rbp
  .cfi_def_cfa_offset 16
  .cfi_offset %rbp, -16
  movq %rsp, %rbp
  .cfi_def_cfa_register %rbp
  andq $-32, %rsp
  subq %rdx, %rsp
  movq %rdi, %rax
  movq %rsi, %rdi
  callq *%rax
  movq %rbp, %rsp
  popq %rbp
  .cfi_def_cfa %rsp, 8
  retq
  .cfi_endproc
  .size kernels_call_shifted, .-kernels_call_shifted
)");
#elif defined(__i386__) && defined(_WIN32)
// x86 cdecl: fn, arg and shift on the stack; arg pushed for the callee.
asm(R"(
  .text
  .globl _kernels_call_shifted
  .def _kernels_call_shifted; .scl 2; .type 32; .endef
_kernels_call_shifted:
  pushl %ebp
  movl %esp, %ebp
  movl 8(%ebp), %eax
  movl 12(%ebp), %ecx
  movl 16(%ebp), %edx
  andl $-32, %esp
  subl $28, %esp
  subl %edx, %esp
  pushl %ecx
  calll *%eax
  movl %ebp, %esp
  popl %ebp
  retl
)");
#endif

namespace {

using Entry = void (*)(int, mxArray**, int, const mxArray**);

void call_shifted(void (*fn)(void*), void* arg, std::size_t shift) {
#if (defined(__x86_64__) && (defined(_WIN32) || defined(__linux__))) || \
    (defined(__i386__) && defined(_WIN32))
  kernels_call_shifted(fn, arg, shift);
#else
  (void)shift;
  fn(arg);  // set_stack_shift accepts no shift here
#endif
}

// The platform's loader: LoadLibrary on Windows, dlopen elsewhere.
#if defined(_WIN32)
void* open_library(const std::string& path, std::string& error) {
  std::string windows_path = path;
  // Deliverable joins its path with forward slashes, while LoadLibrary expects backslashes.
  std::replace(windows_path.begin(), windows_path.end(), '/', '\\');
  HMODULE module = LoadLibraryA(windows_path.c_str());
  if (module == nullptr) {
    error = "LoadLibrary error " + std::to_string(GetLastError());
  }
  return reinterpret_cast<void*>(module);
}
Entry find_entry(void* handle) {
  FARPROC symbol = GetProcAddress(static_cast<HMODULE>(handle), "mexFunction");
  // A missing export stays null through both casts, and the constructor tests for that.
  return reinterpret_cast<Entry>(reinterpret_cast<void (*)()>(symbol));
}
void close_library(void* handle) { FreeLibrary(static_cast<HMODULE>(handle)); }
#else
void* open_library(const std::string& path, std::string& error) {
  // RTLD_NOW resolves the library's function references while loading, so a host function it needs
  // but cannot find fails here with a message and not in the middle of a call. RTLD_LOCAL keeps
  // its mexFunction out of the symbol lookup of libraries loaded later.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    error = dlerror();
  }
  return handle;
}
Entry find_entry(void* handle) { return reinterpret_cast<Entry>(dlsym(handle, "mexFunction")); }
void close_library(void* handle) { dlclose(handle); }
#endif

// These sizes must match the types that store_values and first_value use for the same class, since
// storage is allocated by this size and then written by theirs. Characters take two bytes, as
// 16-bit units; the default covers the 8-bit integers and logicals.
std::size_t element_size(mxClassID class_id) {
  switch (class_id) {
    case mxDOUBLE_CLASS:
    case mxINT64_CLASS:
    case mxUINT64_CLASS:
      return 8;
    case mxSINGLE_CLASS:
    case mxINT32_CLASS:
    case mxUINT32_CLASS:
      return 4;
    case mxINT16_CLASS:
    case mxUINT16_CLASS:
    case mxCHAR_CLASS:
      return 2;
    default:
      return 1;
  }
}

// The most bytes one array's storage may take (set_storage_limit).
std::size_t storage_limit = std::numeric_limits<std::size_t>::max();

// Storage of exactly `stored` elements, nothing for none: a read past the end is a read past an
// allocation, which AddressSanitizer reports.
std::unique_ptr<unsigned char[]> storage(mxClassID class_id, std::size_t stored) {
  // Dividing the limit avoids the overflow that multiplying the count could cause. With a limit of
  // 100 bytes, doubles get 100 / 8 = 12 elements, so 12 pass and 13 are refused. Null therefore
  // means either no elements or no room, and a caller tells them apart by the count.
  if (stored == 0 || stored > storage_limit / element_size(class_id)) {
    return nullptr;
  }
  const std::size_t bytes = stored * element_size(class_id);
  std::unique_ptr<unsigned char[]> data(new (std::nothrow) unsigned char[bytes]);
  if (data) {
    std::memset(data.get(), 0, bytes);
  }
  return data;
}

// A double as a host converts it to class T: integers round to nearest and saturate, NaN
// becomes 0, and a single beyond the largest single becomes an infinity. So any double can be
// stored, without a conversion outside T's range.
template <typename T>
T converted(double x) {
  if constexpr (std::is_floating_point_v<T>) {
    // Only a finite value too large for T becomes an infinity here, with the sign of x: as a
    // single, -1e39 gives minus infinity. Infinities and NaN take the plain cast below, and for T
    // = double no finite value can exceed the maximum.
    if (std::isfinite(x) && std::fabs(x) > std::numeric_limits<T>::max()) {
      return std::copysign(std::numeric_limits<T>::infinity(), static_cast<T>(x));
    }
    return static_cast<T>(x);
  } else {
    if (std::isnan(x)) {
      return 0;
    }
    // Halves round away from zero: 2.5 becomes 3 and -2.5 becomes -3.
    const double r = std::round(x);
    // The comparison includes equality because the largest 64-bit integers have no exact double:
    // the int64 maximum, 2^63 - 1, becomes 2^63, which is itself out of range for the cast below.
    // Infinities saturate here and in the next test too. For uint8, 300 gives 255 and -5 gives 0.
    if (r >= static_cast<double>(std::numeric_limits<T>::max())) {
      return std::numeric_limits<T>::max();
    }
    if (r <= static_cast<double>(std::numeric_limits<T>::min())) {
      return std::numeric_limits<T>::min();
    }
    return static_cast<T>(r);
  }
}

// Writes values.size() elements of T from data on, so the caller must have allocated that many.
// Copying bytes avoids accessing the byte buffer through a pointer to T.
template <typename T>
void store_as(unsigned char* data, const std::vector<double>& values) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    const T v = converted<T>(values[i]);
    std::memcpy(data + i * sizeof(T), &v, sizeof(T));
  }
}

// Reads one element, which must exist. A 64-bit integer beyond 2^53 may be rounded on its way to
// double.
template <typename T>
double load_as(const unsigned char* data) {
  T v;
  std::memcpy(&v, data, sizeof(T));
  return static_cast<double>(v);
}

// Chooses the stored type by class. Logicals go through the same conversion as uint8, so a value
// of 2 is stored as 2 and not reduced to 1.
void store_values(mxClassID class_id, unsigned char* data, const std::vector<double>& values) {
  switch (class_id) {
    case mxDOUBLE_CLASS:
      store_as<double>(data, values);
      break;
    case mxSINGLE_CLASS:
      store_as<float>(data, values);
      break;
    case mxINT8_CLASS:
      store_as<std::int8_t>(data, values);
      break;
    case mxUINT8_CLASS:
      store_as<std::uint8_t>(data, values);
      break;
    case mxINT16_CLASS:
      store_as<std::int16_t>(data, values);
      break;
    case mxUINT16_CLASS:
    case mxCHAR_CLASS:
      store_as<std::uint16_t>(data, values);
      break;
    case mxINT32_CLASS:
      store_as<std::int32_t>(data, values);
      break;
    case mxUINT32_CLASS:
      store_as<std::uint32_t>(data, values);
      break;
    case mxINT64_CLASS:
      store_as<std::int64_t>(data, values);
      break;
    case mxUINT64_CLASS:
      store_as<std::uint64_t>(data, values);
      break;
    case mxLOGICAL_CLASS:
      store_as<std::uint8_t>(data, values);
      break;
    default:
      throw std::invalid_argument("test host: class without numeric storage");
  }
}

// For a sparse array this is the first stored nonzero, whatever its position in the matrix.
double first_value(const test_host_array& a) {
  if (a.stored == 0 || !a.real) {
    return 0.0;
  }
  const unsigned char* d = a.real.get();
  switch (a.class_id) {
    case mxDOUBLE_CLASS:
      return load_as<double>(d);
    case mxSINGLE_CLASS:
      return load_as<float>(d);
    case mxINT8_CLASS:
      return load_as<std::int8_t>(d);
    case mxUINT8_CLASS:
      return load_as<std::uint8_t>(d);
    case mxINT16_CLASS:
      return load_as<std::int16_t>(d);
    case mxUINT16_CLASS:
    case mxCHAR_CLASS:
      return load_as<std::uint16_t>(d);
    case mxINT32_CLASS:
      return load_as<std::int32_t>(d);
    case mxUINT32_CLASS:
      return load_as<std::uint32_t>(d);
    case mxINT64_CLASS:
      return load_as<std::int64_t>(d);
    case mxUINT64_CLASS:
      return load_as<std::uint64_t>(d);
    case mxLOGICAL_CLASS:
      return load_as<std::uint8_t>(d);
    default:
      return 0.0;
  }
}

// The caller owns the result, which is not yet recorded for any call; the callbacks pass it
// through track for that. Running out of room gives null, while a wrong value count is a mistake
// in the test and throws.
mxArray* new_array(mxClassID class_id, std::size_t rows, std::size_t cols,
                   const std::vector<double>& values) {
  // Without this test, rows * cols could wrap round to a small count and the array would hold less
  // than its dimensions promise.
  if (cols != 0 && rows > std::numeric_limits<std::size_t>::max() / cols) {
    return nullptr;
  }
  std::unique_ptr<test_host_array> a(new (std::nothrow) test_host_array);
  if (!a) {
    return nullptr;
  }
  a->class_id = class_id;
  a->rows = rows;
  a->cols = cols;
  a->stored = rows * cols;
  a->real = storage(class_id, a->stored);
  // Null storage is normal for an array without elements, so it counts as a failure only when some
  // were asked for.
  if (a->stored != 0 && !a->real) {
    return nullptr;
  }
  if (!values.empty()) {
    if (values.size() != a->stored) {
      throw std::invalid_argument("test host: value count differs from rows * cols");
    }
    store_values(class_id, a->real.get(), values);
  }
  return a.release();
}

// One call into a kernel: where the error call jumps to, and what the kernel created.
struct CallState {
  std::jmp_buf jump;
  // Owned by this list until Deliverable::call moves an array to the result or deletes it.
  std::vector<mxArray*> created;
  std::string identifier;
  std::string message;
};

// Non-null just while invoke runs a kernel. There is one such pointer for the process, so calls
// must not nest or run on several threads at once.
CallState* current_call = nullptr;
test_host::InfAnswer inf_answer = test_host::InfAnswer::infinity;

// Records an array made during a call so that it can be released even when an error jumps past the
// code holding it. Null is passed on unrecorded, so the list holds real arrays only.
mxArray* track(mxArray* array) {
  if (array != nullptr && current_call != nullptr) {
    current_call->created.push_back(array);
  }
  return array;
}

// Does not return to the kernel. Outside a call there is no valid jump target, so the process
// stops instead.
[[noreturn]] void unwind_call(const char* identifier, const char* message) {
  if (current_call == nullptr) {
    std::fprintf(stderr, "test host: error raised outside a call: %s\n", message);
    std::abort();
  }
  // Both texts are copied before the jump, because the message may lie in a stack frame that the
  // jump abandons.
  current_call->identifier = identifier;
  current_call->message = message;
  std::longjmp(current_call->jump, 1);
}

// The offset below a 32-byte boundary that calls enter the kernel with (set_stack_shift), or
// -1 to call it directly.
int stack_shift = -1;

// The arguments of mexFunction packed behind one pointer, since the assembly routine can pass just
// one argument on.
struct EntryCall {
  Entry entry;
  int nlhs;
  mxArray** plhs;
  int nrhs;
  const mxArray** prhs;
};

void enter(void* call) {
  const EntryCall* c = static_cast<const EntryCall*>(call);
  c->entry(c->nlhs, c->plhs, c->nrhs, c->prhs);
}

// Runs the kernel; false when it raised an error. Kept apart so that setjmp's frame holds
// nothing that changes after the jump.
bool invoke(Entry entry, int nlhs, mxArray** plhs, int nrhs, const mxArray** prhs,
            CallState& state) {
  // Set before the kernel starts, so its first callback already finds the record. Both ways out
  // clear it again, so that later arrays are not recorded in a state that has gone.
  current_call = &state;
  // setjmp returns 0 when first reached and 1 when unwind_call jumps back, which leads to the
  // failure path.
  if (setjmp(state.jump) != 0) {
    current_call = nullptr;
    return false;
  }
  if (stack_shift < 0) {
    entry(nlhs, plhs, nrhs, prhs);
  } else {
    EntryCall call{entry, nlhs, plhs, nrhs, prhs};
    call_shifted(enter, &call, static_cast<std::size_t>(stack_shift));
  }
  current_call = nullptr;
  return true;
}

// An independent copy of an array's header and bytes, taken to detect changes to an input.
struct Snapshot {
  mxClassID class_id;
  bool complex;
  bool sparse;
  std::size_t rows;
  std::size_t cols;
  std::vector<unsigned char> real;
  std::vector<unsigned char> imaginary;
};

Snapshot snapshot(const test_host_array& a) {
  // Counts the elements held, not rows * cols, so a sparse array is read no further than its
  // nonzeros.
  const std::size_t bytes = a.stored * element_size(a.class_id);
  Snapshot s{a.class_id, a.complex, a.sparse, a.rows, a.cols, {}, {}};
  if (a.real) {
    s.real.assign(a.real.get(), a.real.get() + bytes);
  }
  if (a.imaginary) {
    s.imaginary.assign(a.imaginary.get(), a.imaginary.get() + bytes);
  }
  return s;
}

// Values are compared as bytes: an untouched NaN equals itself, and a change from 0 to -0 is
// noticed.
bool same(const Snapshot& x, const Snapshot& y) {
  return x.class_id == y.class_id && x.complex == y.complex && x.sparse == y.sparse &&
         x.rows == y.rows && x.cols == y.cols && x.real == y.real && x.imaginary == y.imaginary;
}

// Slots past the provided ones hold this address; a kernel that writes there overwrites it.
test_host_array guard_array;
// Stray writes up to four slots past the end land in memory the harness owns, where they can be
// detected.
constexpr int kGuardSlots = 4;

}  // namespace

extern "C" {

bool mxIsDouble(const mxArray* a) { return a->class_id == mxDOUBLE_CLASS; }
bool mxIsComplex(const mxArray* a) { return a->complex; }
bool mxIsSparse(const mxArray* a) { return a->sparse; }
bool mxIsLogical(const mxArray* a) { return a->class_id == mxLOGICAL_CLASS; }
// Relies on the order of the class enumeration: the numeric classes must lie between double and
// uint64, both included.
bool mxIsNumeric(const mxArray* a) {
  return a->class_id >= mxDOUBLE_CLASS && a->class_id <= mxUINT64_CLASS;
}
std::size_t mxGetM(const mxArray* a) { return a->rows; }
std::size_t mxGetN(const mxArray* a) { return a->cols; }
// Counts every position of the matrix, so for a sparse array it can exceed the number of elements
// held.
std::size_t mxGetNumberOfElements(const mxArray* a) { return a->rows * a->cols; }
// Reinterprets the bytes whatever the class, so the caller checks for double first. Null for an
// array without elements.
double* mxGetPr(const mxArray* a) { return reinterpret_cast<double*>(a->real.get()); }
double mxGetScalar(const mxArray* a) { return first_value(*a); }

mxArray* mxCreateDoubleMatrix(mwSize rows, mwSize cols, mxComplexity complexity) {
  mxArray* a = new_array(mxDOUBLE_CLASS, rows, cols, {});
  if (a != nullptr && complexity == mxCOMPLEX) {
    a->complex = true;
    a->imaginary = storage(mxDOUBLE_CLASS, a->stored);
  }
  return track(a);
}

void mexErrMsgTxt(const char* message) { unwind_call("", message); }

void mexErrMsgIdAndTxt(const char* identifier, const char* format, ...) {
  // A longer message is cut to 4095 characters and the terminating zero.
  char message[4096];
  std::va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  unwind_call(identifier, message);
}

// Answers a single request, the function "inf" with no inputs and at least one output. Anything
// else returns 1, the failure status, and leaves plhs untouched. The other answers let a test see
// how a kernel copes with a result of an unexpected class or size, or with a failed call.
int mexCallMATLAB(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[], const char* name) {
  (void)prhs;
  if (std::strcmp(name, "inf") != 0 || nrhs != 0 || nlhs < 1) {
    return 1;
  }
  const double inf = std::numeric_limits<double>::infinity();
  switch (inf_answer) {
    case test_host::InfAnswer::infinity:
      plhs[0] = track(new_array(mxDOUBLE_CLASS, 1, 1, {inf}));
      return 0;
    case test_host::InfAnswer::single_class:
      plhs[0] = track(new_array(mxSINGLE_CLASS, 1, 1, {inf}));
      return 0;
    case test_host::InfAnswer::empty:
      plhs[0] = track(new_array(mxDOUBLE_CLASS, 0, 0, {}));
      return 0;
    case test_host::InfAnswer::call_fails:
      break;
  }
  return 1;
}

}  // extern "C"

namespace test_host {

// Frees the real and imaginary storage along with the array, through its members.
void ArrayDeleter::operator()(mxArray* array) const { delete array; }

namespace {
// Takes ownership for the test and turns a failed allocation into an exception. Arrays built this
// way are never recorded in a call, so the harness does not release them.
Array checked(mxArray* a) {
  if (a == nullptr) {
    throw std::bad_alloc();
  }
  return Array(a);
}
}  // namespace

Array doubles(std::size_t rows, std::size_t cols, const std::vector<double>& values) {
  return checked(new_array(mxDOUBLE_CLASS, rows, cols, values));
}

Array scalar(double value) { return doubles(1, 1, {value}); }

Array numeric(mxClassID class_id, std::size_t rows, std::size_t cols,
              const std::vector<double>& values) {
  return checked(new_array(class_id, rows, cols, values));
}

// Without imaginary values the imaginary part stays all zeros. Otherwise the caller passes exactly
// rows * cols of them; new_array checks the count of the real values.
Array complex_doubles(std::size_t rows, std::size_t cols, const std::vector<double>& real,
                      const std::vector<double>& imaginary) {
  Array a = doubles(rows, cols, real);
  a->complex = true;
  a->imaginary = storage(mxDOUBLE_CLASS, a->stored);
  if (!imaginary.empty()) {
    store_values(mxDOUBLE_CLASS, a->imaginary.get(), imaginary);
  }
  return a;
}

// Built as a column of the nonzeros and then given its real dimensions, so the held count stays
// that of the nonzeros: a 1000 x 1000 array with 3 nonzeros holds 24 bytes. No row or column
// positions are kept.
Array sparse_doubles(std::size_t rows, std::size_t cols, const std::vector<double>& nonzeros) {
  Array a = doubles(nonzeros.size(), 1, nonzeros);
  a->sparse = true;
  a->rows = rows;
  a->cols = cols;
  return a;
}

Array logical(std::size_t rows, std::size_t cols, const std::vector<bool>& values) {
  // Each packed bit becomes 0.0 or 1.0, the form new_array takes.
  std::vector<double> v(values.begin(), values.end());
  return checked(new_array(mxLOGICAL_CLASS, rows, cols, v));
}

std::size_t rows(const mxArray* a) { return a->rows; }
std::size_t cols(const mxArray* a) { return a->cols; }
mxClassID class_of(const mxArray* a) { return a->class_id; }
bool is_complex(const mxArray* a) { return a->complex; }

// Returns the real part of the elements held, so a sparse array yields its nonzeros alone.
std::vector<double> values(const mxArray* a) {
  if (a->class_id != mxDOUBLE_CLASS) {
    throw std::invalid_argument("test host: values() of a non-double array");
  }
  const double* d = mxGetPr(a);
  return d == nullptr ? std::vector<double>() : std::vector<double>(d, d + a->stored);
}

void set_inf_answer(InfAnswer answer) { inf_answer = answer; }

// Affects storage allocated from now on, including the test's own inputs, so build those before
// setting a low limit.
void set_storage_limit(std::size_t bytes) { storage_limit = bytes; }

std::vector<int> stack_shifts() {
#if defined(__x86_64__) && (defined(_WIN32) || defined(__linux__))
  // Both 64-bit conventions require a stack aligned to 16 bytes at a call, which leaves these two
  // offsets below a 32-byte boundary.
  return {0, 16};
#elif defined(__i386__) && defined(_WIN32)
  // This convention guarantees 4-byte alignment, hence each multiple of 4. The assembly takes off
  // 28 bytes and pushes a 4-byte argument, 32 in all, so the shift alone sets the offset.
  return {0, 4, 8, 12, 16, 20, 24, 28};
#else
  return {};
#endif
}

void set_stack_shift(int shift) {
  const std::vector<int> shifts = stack_shifts();
  // Any negative shift is accepted and means a direct call.
  if (shift >= 0 && std::find(shifts.begin(), shifts.end(), shift) == shifts.end()) {
    throw std::invalid_argument("test host: no such stack shift");
  }
  stack_shift = shift;
}

Deliverable::Deliverable(const std::string& directory, const std::string& name)
    : handle_(nullptr), entry_(nullptr) {
  const std::string path = directory + "/" + name + KERNELS_MEX_SUFFIX;
  std::string error;
  handle_ = open_library(path, error);
  if (handle_ == nullptr) {
    throw std::runtime_error("test host: cannot open " + path + ": " + error);
  }
  entry_ = find_entry(handle_);
  if (entry_ == nullptr) {
    // The destructor does not run for an object whose constructor throws, so the library is closed
    // here.
    close_library(handle_);
    throw std::runtime_error("test host: no mexFunction in " + path);
  }
}

// Outputs are allocated by the host and not by the library, so they may outlive this object.
Deliverable::~Deliverable() { close_library(handle_); }

// An error raised by the kernel is reported in the result and not thrown. The inputs stay the
// caller's.
CallResult Deliverable::call(int nlhs, const std::vector<const mxArray*>& inputs) const {
  CallResult result;
  std::vector<Snapshot> before;
  for (const mxArray* input : inputs) {
    before.push_back(snapshot(*input));
  }
  // A kernel may store its first output even when none is asked for, so one slot is provided even
  // then. With nlhs = 2 there are six entries: 0 and 1 start null, 2 to 5 hold the guard address.
  const int slots = std::max(nlhs, 1);
  std::vector<mxArray*> plhs(static_cast<std::size_t>(slots + kGuardSlots), &guard_array);
  std::fill(plhs.begin(), plhs.begin() + slots, nullptr);
  // The kernel gets a copy of the pointer list, so overwriting an entry does not disturb the
  // caller's.
  std::vector<const mxArray*> prhs(inputs);

  // Lives in this frame, which the jump back into invoke does not leave, so its record is still
  // readable after an error.
  CallState state;
  result.ok = invoke(entry_, nlhs, plhs.data(), static_cast<int>(prhs.size()), prhs.data(), state);
  result.identifier = state.identifier;
  result.message = state.message;

  for (int i = slots; i < slots + kGuardSlots; ++i) {
    if (plhs[static_cast<std::size_t>(i)] != &guard_array) {
      result.slots_respected = false;
    }
  }
  // On success the host takes over what the kernel stored; everything else created during the
  // call is released, as on a failed call.
  result.outputs.resize(static_cast<std::size_t>(slots));
  if (result.ok) {
    for (int i = 0; i < slots; ++i) {
      mxArray* stored = plhs[static_cast<std::size_t>(i)];
      auto found = std::find(state.created.begin(), state.created.end(), stored);
      if (stored == nullptr) {
        continue;
      }
      if (found == state.created.end()) {
        result.slots_respected = false;  // not an array of this call, or stored twice
        continue;
      }
      // Taking the array off the list stops the loop below from deleting it, and a second slot
      // holding the same pointer is no longer found, so it gets no second owner. An input returned
      // as an output is not on the list either, and stays with the caller.
      state.created.erase(found);
      result.outputs[static_cast<std::size_t>(i)].reset(stored);
    }
  }
  // After an error nothing was taken off the list, so each array the kernel created goes here and
  // the outputs stay null.
  for (mxArray* left : state.created) {
    delete left;
  }
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    if (!same(before[i], snapshot(*inputs[i]))) {
      result.inputs_unchanged = false;
    }
  }
  return result;
}

}  // namespace test_host
