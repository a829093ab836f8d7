// Malformed and borderline calls of every deliverable through the test host.
//
// Each kernel is given one valid call. From it, one shared generator makes a few thousand
// calls: every input in every class the host offers, in every shape from empty to one element
// too many, with elements set to the values that sit on the edge of an index, a count or a
// conversion to an integer, with too few and too many outputs and inputs, and random mixtures
// of all of these from a fixed seed. Every call must return (an error comes back as a failed
// call), leave its inputs as they were, write only the output slots it was given and, when it
// fails, fail with an identifier of its own kernel, having warned of nothing. In the sanitizer
// build a read or write outside an array, undefined behaviour or a leak ends the program, and the
// call that did it is printed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <new>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "test_host/valid_calls.h"
#include "tests/support/gateway_testing.h"

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <sanitizer/common_interface_defs.h>
#endif

namespace {

// A count such as 2^31 asks for an output of many gigabytes. The test host refuses any array
// above 64 MiB, as a host out of memory would: such a call must end with the kernel's
// out-of-memory error, and the machine, shared with others, never has to provide the memory.
constexpr std::size_t kLargestArray = std::size_t{64} << 20;

using namespace gateway_testing;
using test_host::InfAnswer;

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// The kinds of array the test host can make.
enum class Kind {
  real_double,
  single,
  int8,
  uint8,
  int16,
  uint16,
  int32,
  uint32,
  int64,
  uint64,
  logical,
  complex_double,
  sparse_double,
};
constexpr int kKinds = 13;

const char* kind_name(Kind kind) {
  static const char* const names[kKinds] = {"double",  "single",  "int8",   "uint8", "int16",
                                            "uint16",  "int32",   "uint32", "int64", "uint64",
                                            "logical", "complex", "sparse"};
  return names[static_cast<int>(kind)];
}

// One input: its kind, shape and rows * cols values in column-major order.
struct InputRecipe {
  Kind kind;
  std::size_t rows;
  std::size_t cols;
  std::vector<double> values;
};

InputRecipe real(std::size_t rows, std::size_t cols, std::vector<double> values) {
  return InputRecipe{Kind::real_double, rows, cols, std::move(values)};
}

mxClassID class_of(Kind kind) {
  switch (kind) {
    case Kind::single:
      return mxSINGLE_CLASS;
    case Kind::int8:
      return mxINT8_CLASS;
    case Kind::uint8:
      return mxUINT8_CLASS;
    case Kind::int16:
      return mxINT16_CLASS;
    case Kind::uint16:
      return mxUINT16_CLASS;
    case Kind::int32:
      return mxINT32_CLASS;
    case Kind::uint32:
      return mxUINT32_CLASS;
    case Kind::int64:
      return mxINT64_CLASS;
    case Kind::uint64:
      return mxUINT64_CLASS;
    default:
      return mxDOUBLE_CLASS;
  }
}

Array build(const InputRecipe& s) {
  switch (s.kind) {
    case Kind::real_double:
      return test_host::doubles(s.rows, s.cols, s.values);
    case Kind::logical: {
      std::vector<bool> v;
      for (double x : s.values) {
        v.push_back(x != 0.0);
      }
      return test_host::logical(s.rows, s.cols, v);
    }
    case Kind::complex_double:
      return test_host::complex_doubles(s.rows, s.cols, s.values,
                                        std::vector<double>(s.values.size(), 0.5));
    case Kind::sparse_double: {
      // Fewer nonzeros stored than elements, so that a full read runs past the storage.
      std::vector<double> nonzeros;
      for (double x : s.values) {
        if (x != 0.0 && nonzeros.size() + 1 < s.values.size()) {
          nonzeros.push_back(x);
        }
      }
      return test_host::sparse_doubles(s.rows, s.cols, nonzeros);
    }
    default:
      return test_host::numeric(class_of(s.kind), s.rows, s.cols, s.values);
  }
}

// One kernel (in one of its test-host builds) and its valid call.
struct KernelCase {
  std::string name;
  std::string variant;              // subfolder of build/test_host, or ""
  const valid_calls::Entry* entry;  // null when the table has none
  int max_outputs;
  std::vector<InputRecipe> valid;
};

std::string case_name(const KernelCase& c) {
  return c.name + (c.variant.empty() ? "" : "_" + c.variant);
}

void PrintTo(const KernelCase& c, std::ostream* out) { *out << case_name(c); }

// Every kernel this build has, and every further build of one that a host can call (such as
// the metric update for 64-bit BLAS integers), each with its valid call from the table.
std::vector<KernelCase> kernel_cases() {
  std::vector<std::pair<std::string, std::string>> builds;
  std::istringstream kernels(KERNELS_BUILT_KERNELS);
  for (std::string name; kernels >> name;) {
    builds.emplace_back(name, "");
  }
  std::istringstream variants(KERNELS_CALLABLE_VARIANTS);
  for (std::string v; variants >> v;) {
    builds.emplace_back(v.substr(0, v.find('/')), v.substr(v.find('/') + 1));
  }
  std::vector<KernelCase> cases;
  for (const auto& [name, variant] : builds) {
    KernelCase c{name, variant, valid_calls::find(name), 0, {}};
    if (c.entry != nullptr) {
      c.max_outputs = c.entry->max_outputs;
      for (const valid_calls::Input& in : c.entry->inputs) {
        c.valid.push_back(real(in.rows, in.cols, in.values));
      }
    }
    cases.push_back(std::move(c));
  }
  return cases;
}

// The values on the edge of an index or count limit n, of an integer conversion and of the
// double format.
std::vector<double> edge_values(const std::set<std::size_t>& limits) {
  std::vector<double> v = {0.0,
                           -0.0,
                           0.5,
                           0.999,
                           0.99999999999999989,
                           1.0,
                           -1.0,
                           4.9e-324,
                           kNaN,
                           kInf,
                           -kInf,
                           1e300,
                           -1e300,
                           2147483647.0,
                           2147483648.0,
                           -2147483648.0,
                           -2147483649.0,
                           4294967296.0,
                           9007199254740992.0,
                           4611686018427387904.0,
                           9223372036854775808.0,
                           18446744073709551616.0};
  for (std::size_t limit : limits) {
    const double n = static_cast<double>(limit);
    for (double x : {n, n - 0.5, n + 0.5, n + 1.0, n + 0.999}) {
      v.push_back(x);
    }
  }
  return v;
}

// A whole call: inputs, output count, and the host's answer to "inf".
struct Trial {
  std::vector<InputRecipe> inputs;
  int nlhs;
  InfAnswer inf;
};

std::string describe(const std::string& kernel, const Trial& t) {
  static const char* const answers[] = {"infinity", "call_fails", "single_class", "empty"};
  std::string s = kernel + " with nlhs " + std::to_string(t.nlhs) + ", inf answer " +
                  answers[static_cast<int>(t.inf)] + ", inputs:";
  char buffer[64];
  for (std::size_t i = 0; i < t.inputs.size(); ++i) {
    const InputRecipe& in = t.inputs[i];
    std::snprintf(buffer, sizeof buffer, "\n  %zu: %s %zu x %zu [", i + 1, kind_name(in.kind),
                  in.rows, in.cols);
    s += buffer;
    for (std::size_t e = 0; e < in.values.size() && e < 16; ++e) {
      std::snprintf(buffer, sizeof buffer, "%s%.17g", e == 0 ? "" : " ", in.values[e]);
      s += buffer;
    }
    s += in.values.size() > 16 ? " ...]" : "]";
  }
  return s;
}

// The call being made, printed if a sanitizer ends the program.
std::string current_call;

#if defined(__SANITIZE_ADDRESS__)
void print_current_call() {
  std::fprintf(stderr, "\nCall that failed: %s\n", current_call.c_str());
}
#endif

// Makes the trials of one kernel: sweeps over every position, then random mixtures.
class Generator {
 public:
  explicit Generator(const KernelCase& kernel) : kernel_(kernel), random_(20261222) {
    std::set<std::size_t> limits;
    for (const InputRecipe& s : kernel.valid) {
      limits.insert({s.rows, s.cols, s.values.size()});
    }
    edges_ = edge_values(limits);
  }

  std::vector<Trial> trials() {
    std::vector<Trial> all;
    const std::size_t inputs = kernel_.valid.size();
    // Counts of inputs and outputs.
    for (int nlhs = 0; nlhs <= kernel_.max_outputs + 1; ++nlhs) {
      all.push_back(base(nlhs));
      Trial fewer = base(nlhs);
      fewer.inputs.pop_back();
      all.push_back(fewer);
      Trial more = base(nlhs);
      more.inputs.push_back(more.inputs.front());
      all.push_back(more);
    }
    for (InfAnswer answer : {InfAnswer::call_fails, InfAnswer::single_class, InfAnswer::empty}) {
      Trial t = base(kernel_.max_outputs);
      t.inf = answer;
      all.push_back(t);
    }
    for (std::size_t p = 0; p < inputs; ++p) {
      const InputRecipe& valid = kernel_.valid[p];
      // Every class, holding the valid values.
      for (int k = 0; k < kKinds; ++k) {
        Trial t = base(kernel_.max_outputs);
        t.inputs[p].kind = static_cast<Kind>(k);
        all.push_back(t);
      }
      // Every shape from empty to one row or column too many, with the valid values first.
      for (const auto& shape : shapes(valid)) {
        for (double fill : {1.0, 0.0}) {
          Trial t = base(kernel_.max_outputs);
          reshape(t.inputs[p], shape.first, shape.second, fill);
          all.push_back(t);
        }
      }
      // Each edge value in the first and the last element, and in every element.
      for (double v : edges_) {
        for (int where = 0; where < 3 && !valid.values.empty(); ++where) {
          Trial t = base(kernel_.max_outputs);
          std::vector<double>& values = t.inputs[p].values;
          if (where == 0) {
            values.front() = v;
          } else if (where == 1) {
            values.back() = v;
          } else {
            std::fill(values.begin(), values.end(), v);
          }
          all.push_back(t);
        }
      }
    }
    for (int i = 0; i < 2500; ++i) {
      all.push_back(mixture());
    }
    return all;
  }

  Trial base(int nlhs) const { return Trial{kernel_.valid, nlhs, InfAnswer::infinity}; }

 private:
  std::size_t pick(std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
  }
  bool chance(double p) { return std::bernoulli_distribution(p)(random_); }

  static std::vector<std::pair<std::size_t, std::size_t>> shapes(const InputRecipe& s) {
    const std::size_t r = s.rows;
    const std::size_t c = s.cols;
    const std::size_t n = s.values.size();
    std::vector<std::pair<std::size_t, std::size_t>> out = {
        {0, 0},     {0, 1},     {1, 0}, {0, c}, {r, 0},     {0, r},     {c, 0},
        {1, 1},     {1, n},     {n, 1}, {c, r}, {r + 1, c}, {r, c + 1}, {2, 2},
        {1, n + 1}, {n + 1, 1}, {0, 7}, {7, 0}, {6, 5}};
    // Empty arrays whose other dimension is large: no storage, but sizes and products that
    // overflow 32 bits, or 64 bits when squared or multiplied with another count (those a
    // 32-bit build's sizes can hold).
    for (std::uint64_t large : {std::uint64_t{46341}, std::uint64_t{1} << 31,
                                (std::uint64_t{1} << 32) + 1, std::uint64_t{1} << 40}) {
      if (large <= std::numeric_limits<std::size_t>::max()) {
        out.push_back({static_cast<std::size_t>(large), 0});
        out.push_back({0, static_cast<std::size_t>(large)});
      }
    }
    if (r > 0) {
      out.push_back({r - 1, c});
    }
    if (c > 0) {
      out.push_back({r, c - 1});
    }
    if (n > 0) {
      out.push_back({1, n - 1});
      out.push_back({n - 1, 1});
    }
    return out;
  }

  // The first values of s in the new shape, padded with `fill`.
  static void reshape(InputRecipe& s, std::size_t rows, std::size_t cols, double fill) {
    s.values.resize(rows * cols, fill);
    s.rows = rows;
    s.cols = cols;
  }

  double value_for(const InputRecipe& valid) {
    if (!valid.values.empty() && chance(0.5)) {
      return valid.values[pick(valid.values.size())];
    }
    return edges_[pick(edges_.size())];
  }

  // One to three random changes of the valid call, with a random output count and answer.
  Trial mixture() {
    // Mostly an output count the kernel accepts, so that the inputs are reached.
    const int nlhs =
        chance(0.05) ? kernel_.max_outputs + 1
                     : static_cast<int>(pick(static_cast<std::size_t>(kernel_.max_outputs) + 1));
    Trial t = base(nlhs);
    if (chance(0.125)) {
      t.inf = static_cast<InfAnswer>(1 + pick(3));
    }
    const std::size_t changes = 1 + pick(3);
    for (std::size_t i = 0; i < changes; ++i) {
      const std::size_t p = pick(t.inputs.size());
      const InputRecipe& valid = kernel_.valid[p];
      InputRecipe& s = t.inputs[p];
      switch (pick(5)) {
        case 0:  // another class
          s.kind = static_cast<Kind>(pick(kKinds));
          break;
        case 1: {  // another shape
          const auto options = shapes(valid);
          const auto shape = options[pick(options.size())];
          reshape(s, shape.first, shape.second, value_for(valid));
          break;
        }
        case 2:  // one element on an edge
          if (!s.values.empty()) {
            s.values[pick(s.values.size())] = value_for(valid);
          }
          break;
        case 3:  // every element
          for (double& v : s.values) {
            v = value_for(valid);
          }
          break;
        default: {  // a new array of any class and shape
          const auto options = shapes(valid);
          const auto shape = options[pick(options.size())];
          s.kind = static_cast<Kind>(pick(kKinds));
          s.rows = shape.first;
          s.cols = shape.second;
          s.values.assign(s.rows * s.cols, 0.0);
          for (double& v : s.values) {
            v = value_for(valid);
          }
          break;
        }
      }
    }
    if (chance(0.03)) {
      t.inputs.pop_back();
    } else if (chance(0.03)) {
      t.inputs.push_back(t.inputs[pick(t.inputs.size())]);
    }
    return t;
  }

  const KernelCase& kernel_;
  std::mt19937_64 random_;
  std::vector<double> edges_;
};

// What every call must do, whatever its inputs.
::testing::AssertionResult well_behaved(const KernelCase& kernel, const Trial& t,
                                        const CallResult& r) {
  const std::string prefix = kernel.name + ":";
  const std::size_t slots = static_cast<std::size_t>(std::max(t.nlhs, 1));
  if (!r.inputs_unchanged) {
    return ::testing::AssertionFailure() << "an input changed";
  }
  if (!r.slots_respected || r.outputs.size() != slots) {
    return ::testing::AssertionFailure() << "an output slot it was not given was written";
  }
  // The frame's entry checks, in their order.
  std::string expected;
  if (t.inputs.size() != kernel.valid.size()) {
    expected = prefix + "inputCount";
  } else if (t.nlhs > kernel.max_outputs) {
    expected = prefix + "outputCount";
  } else if (t.inputs[0].kind != Kind::real_double && t.inputs[0].kind != Kind::complex_double &&
             t.inputs[0].kind != Kind::sparse_double) {
    expected = prefix + "notDouble";
  }
  // A call warns only when it returns, each warning once, with an identifier of its kernel.
  for (std::size_t i = 0; i < r.warnings.size(); ++i) {
    const test_host::Warning& w = r.warnings[i];
    if (!r.ok) {
      return ::testing::AssertionFailure()
             << "failed with " << r.identifier << " after warning " << w.identifier;
    }
    if (w.identifier.compare(0, prefix.size(), prefix) != 0 || w.identifier == prefix ||
        w.message.empty()) {
      return ::testing::AssertionFailure() << "warned with identifier \"" << w.identifier
                                           << "\" and message \"" << w.message << "\"";
    }
    for (std::size_t j = 0; j < i; ++j) {
      if (r.warnings[j].identifier == w.identifier) {
        return ::testing::AssertionFailure() << "warned " << w.identifier << " twice";
      }
    }
  }
  if (r.ok) {
    if (!expected.empty()) {
      return ::testing::AssertionFailure() << "succeeded, expected " << expected;
    }
    if (r.outputs[0] == nullptr) {
      return ::testing::AssertionFailure() << "succeeded without a first output";
    }
    for (const Array& out : r.outputs) {
      if (out &&
          (test_host::class_of(out.get()) != mxDOUBLE_CLASS || test_host::is_complex(out.get()))) {
        return ::testing::AssertionFailure() << "an output is not a real double array";
      }
    }
    return ::testing::AssertionSuccess();
  }
  if (r.identifier.compare(0, prefix.size(), prefix) != 0 || r.identifier.size() == prefix.size() ||
      r.message.empty()) {
    return ::testing::AssertionFailure() << "failed with identifier \"" << r.identifier
                                         << "\" and message \"" << r.message << "\"";
  }
  if (!expected.empty() && r.identifier != expected) {
    return ::testing::AssertionFailure()
           << "failed with " << r.identifier << " (" << r.message << "), expected " << expected;
  }
  if (expected.empty() &&
      (r.identifier == prefix + "inputCount" || r.identifier == prefix + "outputCount" ||
       r.identifier == prefix + "notDouble")) {
    return ::testing::AssertionFailure() << "failed an entry check it passes: " << r.identifier;
  }
  return ::testing::AssertionSuccess();
}

class Robustness : public ::testing::TestWithParam<KernelCase> {
 protected:
  void TearDown() override {
    test_host::set_inf_answer(InfAnswer::infinity);
    test_host::set_storage_limit(std::numeric_limits<std::size_t>::max());
  }
};

TEST_P(Robustness, EveryMalformedCallReturnsSafely) {
  const KernelCase& kernel = GetParam();
  ASSERT_NE(kernel.entry, nullptr)
      << kernel.name << " has no valid call in test_host/valid_calls.cpp";
  test_host::set_storage_limit(kLargestArray);
  ASSERT_THROW(test_host::doubles(std::size_t{1} << 14, std::size_t{1} << 11), std::bad_alloc);
  const std::string directory =
      std::string(KERNELS_TEST_HOST_DIR) + (kernel.variant.empty() ? "" : "/") + kernel.variant;
  const Deliverable deliverable(directory, kernel.name);

  Generator generator(kernel);
  {
    const Trial valid = generator.base(kernel.max_outputs);
    std::vector<Array> arrays;
    Inputs inputs;
    for (const InputRecipe& s : valid.inputs) {
      arrays.push_back(build(s));
      inputs.push_back(arrays.back().get());
    }
    ASSERT_TRUE(succeeded(deliverable.call(kernel.max_outputs, inputs)))
        << "the valid call of the table must succeed";
  }

  int failures = 0;
  int successes = 0;
  const std::vector<Trial> trials = generator.trials();
  for (std::size_t i = 0; i < trials.size() && failures < 5; ++i) {
    const Trial& t = trials[i];
    current_call = "call " + std::to_string(i + 1) + " of " + describe(case_name(kernel), t);
    std::vector<Array> arrays;
    Inputs inputs;
    for (const InputRecipe& s : t.inputs) {
      arrays.push_back(build(s));
      inputs.push_back(arrays.back().get());
    }
    test_host::set_inf_answer(t.inf);
    const CallResult result = deliverable.call(t.nlhs, inputs);
    const ::testing::AssertionResult check = well_behaved(kernel, t, result);
    if (!check) {
      ++failures;
      ADD_FAILURE() << check.message() << "\n" << current_call;
    }
    successes += result.ok ? 1 : 0;
  }
  current_call.clear();
  // Both outcomes must occur, or the generator has stopped reaching the kernel's body.
  EXPECT_GT(successes, 50) << "of " << trials.size() << " calls";
  EXPECT_GT(static_cast<int>(trials.size()) - successes, 50);
}

// A host with unsigned sizes can report a dimension of 2^63 or more (an array of no rows and
// that many columns), which no signed 64-bit size holds. Each kernel that reads such a dimension
// must refuse it rather than count with it.
// The kernels whose entry in the table has such a call (Entry::oversized).
std::vector<KernelCase> oversized_cases() {
  std::vector<KernelCase> cases;
  for (KernelCase& c : kernel_cases()) {
    if (c.entry != nullptr && !c.entry->oversized.empty()) {
      cases.push_back(std::move(c));
    }
  }
  return cases;
}

class Oversized : public ::testing::TestWithParam<KernelCase> {};

TEST_P(Oversized, DimensionsBeyondSignedSizesAreRefused) {
  const KernelCase& kernel = GetParam();
  if (sizeof(std::size_t) < sizeof(std::uint64_t)) {
    GTEST_SKIP() << "a 32-bit host's dimensions all fit in a signed 64-bit size";
  }
  const std::string directory =
      std::string(KERNELS_TEST_HOST_DIR) + (kernel.variant.empty() ? "" : "/") + kernel.variant;
  const Deliverable deliverable(directory, kernel.name);
  std::vector<Array> arrays;
  Inputs inputs;
  for (const valid_calls::Size& size : kernel.entry->oversized) {
    const std::size_t rows = static_cast<std::size_t>(size.rows);
    const std::size_t cols = static_cast<std::size_t>(size.cols);
    arrays.push_back(
        test_host::doubles(rows, cols, std::vector<double>(rows == 0 ? 0 : rows * cols, 1.0)));
    inputs.push_back(arrays.back().get());
  }
  const CallResult result = deliverable.call(1, inputs);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.identifier, kernel.name + ":tooLarge") << result.message;
  EXPECT_TRUE(result.inputs_unchanged && result.slots_respected);
  // The next call still works.
  std::vector<Array> valid_arrays;
  Inputs valid;
  for (const InputRecipe& s : kernel.valid) {
    valid_arrays.push_back(build(s));
    valid.push_back(valid_arrays.back().get());
  }
  EXPECT_TRUE(succeeded(deliverable.call(kernel.max_outputs, valid)));
}

// The table and the catalog name the same kernels.
TEST(Robustness, EveryListedKernelHasAValidCall) {
  EXPECT_EQ(valid_calls::complete(KERNELS_LISTED_KERNELS), "");
}

INSTANTIATE_TEST_SUITE_P(AllKernels, Robustness, ::testing::ValuesIn(kernel_cases()),
                         [](const ::testing::TestParamInfo<KernelCase>& param) {
                           return case_name(param.param);
                         });
INSTANTIATE_TEST_SUITE_P(AllKernels, Oversized, ::testing::ValuesIn(oversized_cases()),
                         [](const ::testing::TestParamInfo<KernelCase>& param) {
                           return case_name(param.param);
                         });

#if defined(__SANITIZE_ADDRESS__)
// Prints the call in progress when a sanitizer ends the program. The undefined-behaviour
// sanitizer has a runtime of its own beside the address sanitizer's, so it is told too.
[[maybe_unused]] const bool death_callbacks_set = [] {
  __sanitizer_set_death_callback(print_current_call);
  if (void* ubsan = dlopen("libubsan.so.1", RTLD_NOW | RTLD_NOLOAD)) {
    using Setter = void (*)(void (*)());
    if (void* set = dlsym(ubsan, "__sanitizer_set_death_callback")) {
      reinterpret_cast<Setter>(set)(print_current_call);
    }
  }
  return true;
}();
#endif

}  // namespace
