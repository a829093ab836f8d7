// One valid call of every kernel: the classes and shapes of its inputs, a small example of each,
// how many outputs it takes and creates, and the sizes of the outputs it creates. The robustness
// test, the gateway fuzzer and the Octave hostile-call test start from these calls, and the
// same-bits record begins with them, then holds the calls that the kernel's generator makes.
// Plain values only (no host types), so that a program without the test host can print the
// table too.
//
// Every kernel of kernels.list has one entry here: complete() says which is missing, and each
// user of the table fails on a kernel it cannot find.
#ifndef TEST_HOST_VALID_CALLS_H
#define TEST_HOST_VALID_CALLS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace valid_calls {

// One input: a real double rows x cols array and its values in column-major order.
struct Input {
  std::size_t rows;
  std::size_t cols;
  std::vector<double> values;
};

// What an output's size may depend on: an accepted input's dimensions and its first element
// (the value of a scalar input).
struct Given {
  std::uint64_t rows;
  std::uint64_t cols;
  double first;
};

struct Size {
  std::uint64_t rows;
  std::uint64_t cols;
};

// A call: its inputs and the number of outputs it requests.
struct Call {
  std::vector<Input> inputs;
  int nlhs;
};

class Random;  // stress_calls.h

struct Entry {
  const char* name;
  int max_outputs;  // outputs a call may request
  int created;      // outputs a successful call creates (the first `created` slots)
  std::vector<Input> inputs;
  // The sizes of the created outputs of a successful call with inputs of these dimensions.
  std::vector<Size> (*sizes)(const std::vector<Given>& inputs);
  // Appends calls drawn from `r` that stress the kernel's arithmetic and checks: adversarial
  // values, every vector tail, invalid indices (same_bits records them on every platform).
  void (*stress)(std::vector<Call>& calls, Random& r) = nullptr;
  // The shapes of a call in which a dimension lies beyond a signed 64-bit size (each array
  // holding ones), which the kernel must refuse as tooLarge; none where its checks leave no
  // such dimension to refuse.
  std::vector<Size> oversized = {};
};

// A dimension beyond a signed 64-bit size, for `oversized`.
constexpr std::uint64_t kBeyondSigned = std::uint64_t{1} << 63;

// The whole table.
const std::vector<Entry>& entries();

// The entry of a kernel, or null.
const Entry* find(const std::string& kernel);

// The kernels of `names` (separated by spaces) that have no entry, and the entries whose kernel
// is not among `names`, as one line naming each; empty when the two agree.
std::string complete(const std::string& names);

}  // namespace valid_calls

#endif  // TEST_HOST_VALID_CALLS_H
