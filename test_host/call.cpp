// The test host's call harness: enters a deliverable's mexFunction as a real host does, with
// the stack alignment asked for, catches its error call, releases what it left behind and
// reports what it changed.
#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <vector>

#include "test_host/arrays.h"
#include "test_host/call_state.h"
#include "test_host/test_host.h"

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

namespace test_host {
namespace {

using Entry = void (*)(int, mxArray**, int, const mxArray**);
using calls::CallState;
using calls::current_call;

void call_shifted(void (*fn)(void*), void* arg, std::size_t shift) {
#if (defined(__x86_64__) && (defined(_WIN32) || defined(__linux__))) || \
    (defined(__i386__) && defined(_WIN32))
  kernels_call_shifted(fn, arg, shift);
#else
  (void)shift;
  fn(arg);  // set_stack_shift accepts no shift here
#endif
}

// The offset below a 32-byte boundary that calls enter the kernel with (set_stack_shift), or
// -1 to call it directly.
int stack_shift = -1;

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
  current_call = &state;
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
  const std::size_t bytes = a.stored * arrays::element_size(a.class_id);
  Snapshot s{a.class_id, a.complex, a.sparse, a.rows, a.cols, {}, {}};
  if (a.real) {
    s.real.assign(a.real.get(), a.real.get() + bytes);
  }
  if (a.imaginary) {
    s.imaginary.assign(a.imaginary.get(), a.imaginary.get() + bytes);
  }
  return s;
}

bool same(const Snapshot& x, const Snapshot& y) {
  return x.class_id == y.class_id && x.complex == y.complex && x.sparse == y.sparse &&
         x.rows == y.rows && x.cols == y.cols && x.real == y.real && x.imaginary == y.imaginary;
}

// Slots past the provided ones hold this address; a kernel that writes there overwrites it.
test_host_array guard_array;
constexpr int kGuardSlots = 4;

}  // namespace

std::vector<int> stack_shifts() {
#if defined(__x86_64__) && (defined(_WIN32) || defined(__linux__))
  return {0, 16};
#elif defined(__i386__) && defined(_WIN32)
  return {0, 4, 8, 12, 16, 20, 24, 28};
#else
  return {};
#endif
}

void set_stack_shift(int shift) {
  const std::vector<int> shifts = stack_shifts();
  if (shift >= 0 && std::find(shifts.begin(), shifts.end(), shift) == shifts.end()) {
    throw std::invalid_argument("test host: no such stack shift");
  }
  stack_shift = shift;
}

CallResult Deliverable::call(int nlhs, const std::vector<const mxArray*>& inputs) const {
  CallResult result;
  std::vector<Snapshot> before;
  for (const mxArray* input : inputs) {
    before.push_back(snapshot(*input));
  }
  const int slots = std::max(nlhs, 1);
  std::vector<mxArray*> plhs(static_cast<std::size_t>(slots + kGuardSlots), &guard_array);
  std::fill(plhs.begin(), plhs.begin() + slots, nullptr);
  std::vector<const mxArray*> prhs(inputs);

  CallState state;
  result.ok = invoke(entry_, nlhs, plhs.data(), static_cast<int>(prhs.size()), prhs.data(), state);
  result.identifier = state.identifier;
  result.message = state.message;
  result.warnings = state.warnings;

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
      state.created.erase(found);
      result.outputs[static_cast<std::size_t>(i)].reset(stored);
    }
  }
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
