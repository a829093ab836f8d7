// The test host's implementation of the host operations of frame/host_api.h.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "test_host/arrays.h"
#include "test_host/call_state.h"
#include "test_host/test_host.h"

namespace test_host {
namespace calls {

CallState* current_call = nullptr;

}  // namespace calls
}  // namespace test_host

namespace {

using test_host::InfAnswer;
using test_host::arrays::new_array;
using test_host::calls::current_call;

// How the function "inf" answers (set_inf_answer).
InfAnswer inf_answer = InfAnswer::infinity;

// Interrupt queries answered so far, and the first that answers "pending" (-1: none does).
long long interrupt_queries_made = 0;
long long interrupt_from = -1;

// The most characters of a host message.
constexpr std::size_t kMessageSize = 4096;

// An array of the call in progress: the host releases it when the call ends unless the kernel
// returned it.
mxArray* track(mxArray* array) {
  if (array != nullptr && current_call != nullptr) {
    current_call->created.push_back(array);
  }
  return array;
}

// Ends the call in progress with the error: jumps back to the harness, past every frame of the
// kernel, whose destructors do not run (as a real host's error call leaves them).
[[noreturn]] void unwind_call(const char* identifier, const char* message) {
  if (current_call == nullptr) {
    std::fprintf(stderr, "test host: error raised outside a call: %s\n", message);
    std::abort();
  }
  current_call->identifier = identifier;
  current_call->message = message;
  std::longjmp(current_call->jump, 1);
}

}  // namespace

extern "C" {

bool mxIsDouble(const mxArray* a) { return a->class_id == mxDOUBLE_CLASS; }
bool mxIsComplex(const mxArray* a) { return a->complex; }
bool mxIsSparse(const mxArray* a) { return a->sparse; }
bool mxIsLogical(const mxArray* a) { return a->class_id == mxLOGICAL_CLASS; }
bool mxIsNumeric(const mxArray* a) {
  return a->class_id >= mxDOUBLE_CLASS && a->class_id <= mxUINT64_CLASS;
}
std::size_t mxGetM(const mxArray* a) { return a->rows; }
std::size_t mxGetN(const mxArray* a) { return a->cols; }
std::size_t mxGetNumberOfElements(const mxArray* a) { return a->rows * a->cols; }
double* mxGetPr(const mxArray* a) { return reinterpret_cast<double*>(a->real.get()); }
double mxGetScalar(const mxArray* a) { return test_host::arrays::first_value(*a); }

mxArray* mxCreateDoubleMatrix(mwSize rows, mwSize cols, mxComplexity complexity) {
  mxArray* a = new_array(mxDOUBLE_CLASS, rows, cols, {});
  if (a != nullptr && complexity == mxCOMPLEX) {
    a->complex = true;
    a->imaginary = test_host::arrays::storage(mxDOUBLE_CLASS, a->stored);
  }
  return track(a);
}

void mexErrMsgIdAndTxt(const char* identifier, const char* format, ...) {
  char message[kMessageSize];  // no destructor: the error call leaves this frame by a jump
  std::va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  unwind_call(identifier, message);
}

void mexWarnMsgIdAndTxt(const char* identifier, const char* format, ...) {
  char message[kMessageSize];
  std::va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  if (current_call == nullptr) {
    std::fprintf(stderr, "test host: warning outside a call: %s: %s\n", identifier, message);
    return;
  }
  current_call->warnings.push_back({identifier, message});
}

int mexCallMATLAB(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[], const char* name) {
  (void)prhs;
  if (std::strcmp(name, "inf") != 0 || nrhs != 0 || nlhs < 1) {
    return 1;
  }
  const double inf = std::numeric_limits<double>::infinity();
  switch (inf_answer) {
    case InfAnswer::infinity:
      plhs[0] = track(new_array(mxDOUBLE_CLASS, 1, 1, {inf}));
      return 0;
    case InfAnswer::single_class:
      plhs[0] = track(new_array(mxSINGLE_CLASS, 1, 1, {inf}));
      return 0;
    case InfAnswer::empty:
      plhs[0] = track(new_array(mxDOUBLE_CLASS, 0, 0, {}));
      return 0;
    case InfAnswer::call_fails:
      break;
  }
  return 1;
}

// MATLAB's query of a pending interrupt, answered as set_interrupt_after says.
bool utIsInterruptPending() {
  const long long query = interrupt_queries_made++;
  return interrupt_from >= 0 && query >= interrupt_from;
}

}  // extern "C"

void test_host::set_inf_answer(InfAnswer answer) { inf_answer = answer; }

void test_host::set_interrupt_after(long long n) {
  interrupt_from = n;
  interrupt_queries_made = 0;
}

long long test_host::interrupt_queries() { return interrupt_queries_made; }
