// The in-process test host: arrays, and calls into a built deliverable.
//
// It implements the host operations of frame/host_api.h for double, single and integer arrays
// with complex and sparse flags (arrays.cpp, host_api.cpp), with an interrupt query whose
// answer a test sets, and loads a deliverable (dlopen, or
// LoadLibrary on Windows; loader.cpp) to call its mexFunction the way a real host does
// (call.cpp): with the requested output count, an output slot array of the larger of nlhs and
// one, and the inputs. Its error call never returns to the kernel: it jumps back to the call,
// so a gateway that still owns memory when it raises an error leaks, which LeakSanitizer
// reports. Its warning call records the warning and returns. Arrays created during a call and
// not returned are released when the call ends, as a real host releases them.
#ifndef TEST_HOST_TEST_HOST_H
#define TEST_HOST_TEST_HOST_H

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "frame/host_api.h"

namespace test_host {

struct ArrayDeleter {
  void operator()(mxArray* array) const;
};
using Array = std::unique_ptr<mxArray, ArrayDeleter>;

// A real double rows x cols array holding `values` in column-major order (zeros when empty).
Array doubles(std::size_t rows, std::size_t cols, const std::vector<double>& values = {});
// A 1 x 1 real double array.
Array scalar(double value);
// An array of another numeric class, or a char array of UTF-16 code units, its values
// converted from `values` as a host converts them: integers (and characters) rounded to
// nearest and saturated, NaN as 0; singles beyond range infinite.
Array numeric(mxClassID class_id, std::size_t rows, std::size_t cols,
              const std::vector<double>& values);
// A complex double array with the given real and imaginary parts.
Array complex_doubles(std::size_t rows, std::size_t cols, const std::vector<double>& real,
                      const std::vector<double>& imaginary);
// A sparse double array that stores only `nonzeros`, as a real host stores a sparse matrix.
Array sparse_doubles(std::size_t rows, std::size_t cols, const std::vector<double>& nonzeros);
// A logical array.
Array logical(std::size_t rows, std::size_t cols, const std::vector<bool>& values);

std::size_t rows(const mxArray* array);
std::size_t cols(const mxArray* array);
mxClassID class_of(const mxArray* array);
bool is_complex(const mxArray* array);
// The real data of a double array.
std::vector<double> values(const mxArray* array);

// How the host answers the kernel's call of the function "inf".
enum class InfAnswer { infinity, call_fails, single_class, empty };
void set_inf_answer(InfAnswer answer);

// The most bytes the storage of one array may take, for the arrays made here and those a kernel
// creates: a larger one is refused as by a host out of memory (creation returns null, or
// throws std::bad_alloc here). No limit unless set, so that only a caller that makes huge
// sizes on purpose (a fuzzer) needs one.
void set_storage_limit(std::size_t bytes);

// The host's interrupt as a kernel asks for it between chunks of its work, through the query
// utIsInterruptPending() that the test host exports as MATLAB does (a kernel finds it by name
// at run time): after set_interrupt_after(n), queries 0..n-1 answer that none is pending and
// every later one that one is; n = -1 (the default) never. interrupt_queries() counts the
// queries since then.
void set_interrupt_after(long long n);
long long interrupt_queries();

// The stack alignments a host may enter a kernel with, as offsets in bytes below a 32-byte
// boundary: 0 and 16 on x64, whose calling conventions keep 16 bytes; every multiple of 4 on
// Windows x86, where a host may keep only 4. Empty where calls cannot be shifted.
std::vector<int> stack_shifts();
// Every following call enters the kernel with the stack pointer `shift` bytes below a 32-byte
// boundary, `shift` one of stack_shifts(); -1 (the default) calls it directly.
void set_stack_shift(int shift);

// A warning a kernel raised.
struct Warning {
  std::string identifier;
  std::string message;
};

struct CallResult {
  bool ok = false;                // the kernel returned without an error
  std::string identifier;         // the error's identifier, when it failed
  std::string message;            // the error's message, when it failed
  std::vector<Array> outputs;     // one per provided slot; null where nothing was stored
  bool inputs_unchanged = true;   // every input holds the same bits as before the call
  bool slots_respected = true;    // nothing was written past the provided slots
  std::vector<Warning> warnings;  // every warning raised, in order
};

// A built deliverable, opened with dlopen (LoadLibrary on Windows).
class Deliverable {
 public:
  // Opens <directory>/<name>.mex (<name>.mexw64, <name>.mexw32 on Windows).
  Deliverable(const std::string& directory, const std::string& name);
  ~Deliverable();
  Deliverable(const Deliverable&) = delete;
  Deliverable& operator=(const Deliverable&) = delete;

  CallResult call(int nlhs, const std::vector<const mxArray*>& inputs) const;

  // The deliverable's mexFunction itself, for a program that times whole calls: no snapshot of
  // the inputs and no record of the arrays it creates (the caller releases what it stores), and
  // an error raised in it ends the process.
  using Entry = void (*)(int, mxArray**, int, const mxArray**);
  Entry entry() const { return entry_; }

 private:
  void* handle_;
  Entry entry_;
};

}  // namespace test_host

#endif  // TEST_HOST_TEST_HOST_H
