// Coverage-guided fuzzing of every kernel's gateway, called through the test host as a host
// calls it.
//
// One program for all kernels: it is run through a link named after the kernel
// (build-fuzz/fuzz/gateway/<kernel>), and opens that kernel's test-host build, compiled with
// the same coverage instrumentation, so that the search is guided by the gateway's and the
// core's own branches. Each input decodes (fuzz_input.h) to one call: the requested output
// count, the input count, how the host answers a call of "inf", and for every input a class
// (mostly double; single, an integer class, logical, char, complex or sparse double), two
// dimensions (small, medium, or large with few elements) and values drawn from edge values and
// small numbers.
//
// After every call it checks what a host can see: no sanitizer report (any ends the program),
// the inputs unchanged, nothing written outside the slots below max(nlhs, 1), the frame's
// entry checks in their order, on success a real double array of the documented size in every
// slot the kernel fills, and on failure an identifier "<kernel>:<reason>" and a message; a
// warning only on success, with an identifier of the kernel and a message. A failed check
// prints the call as an Octave statement and aborts, which libFuzzer records as a crash; run
// the program on a saved input to print its Octave statement.
//
// With KERNELS_FUZZ_WRITE_SEEDS=<folder> set, it writes the seed corpus, one folder per
// kernel, and exits.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_program.h"
#include "fuzz/octave_call.h"
#include "test_host/test_host.h"
#include "test_host/valid_calls.h"

namespace {

using fuzz_input::Bytes;
using fuzz_input::OctaveArgument;
using fuzz_input::OctaveClass;
using fuzz_input::Reader;
using test_host::Array;
using test_host::InfAnswer;

// The most elements one decoded array holds: larger ones become empty, keeping their first
// dimension, which keeps a call fast and still lets a dimension be large.
constexpr std::uint64_t kMostElements = 4096;
// The most bytes of storage the host gives one array; more is refused as by a host out of
// memory, so that a count such as 2^31 ends in the kernel's error, not in a huge allocation.
constexpr std::size_t kStorageLimit = std::size_t{4} << 20;

// One decoded input.
struct Input {
  OctaveArgument array;
  mxClassID class_id = mxDOUBLE_CLASS;
};

// One decoded call.
struct Call {
  int nlhs = 0;
  InfAnswer inf = InfAnswer::infinity;
  std::vector<Input> inputs;
};

using Arrays = std::vector<const mxArray*>;
using Kernel = valid_calls::Entry;

Input real(const valid_calls::Input& valid) {
  Input in;
  in.array.rows = valid.rows;
  in.array.cols = valid.cols;
  in.array.values = valid.values;
  return in;
}

// The sizes the table gives for the created outputs of a call with these (accepted) inputs.
std::vector<valid_calls::Size> sizes(const Kernel& kernel, const Arrays& in) {
  std::vector<valid_calls::Given> given;
  for (const mxArray* a : in) {
    given.push_back({test_host::rows(a), test_host::cols(a),
                     mxGetNumberOfElements(a) > 0 ? mxGetScalar(a) : 0.0});
  }
  return kernel.sizes(given);
}

// --- Decoding and encoding ----------------------------------------------------------------

// The class byte: its low four bits pick the kind (0-8 and 15 double, 9 single, 10 an integer
// class named by bits 4-6, 11 logical, 12 char, 13 complex double, 14 sparse double).
constexpr std::uint8_t kSingle = 9, kInteger = 10, kLogical = 11, kChar = 12, kComplex = 13,
                       kSparse = 14;
const mxClassID kIntegerClasses[8] = {mxINT8_CLASS,  mxUINT8_CLASS,  mxINT16_CLASS, mxUINT16_CLASS,
                                      mxINT32_CLASS, mxUINT32_CLASS, mxINT64_CLASS, mxUINT64_CLASS};
const OctaveClass kIntegerNames[8] = {OctaveClass::int8,   OctaveClass::uint8, OctaveClass::int16,
                                      OctaveClass::uint16, OctaveClass::int32, OctaveClass::uint32,
                                      OctaveClass::int64,  OctaveClass::uint64};

Input decode_input(Reader& in, const fuzz_input::Sizes& first) {
  Input input;
  OctaveArgument& a = input.array;
  const std::uint8_t c = in.byte();
  switch (c & 0x0F) {
    case kSingle:
      input.class_id = mxSINGLE_CLASS;
      a.class_id = OctaveClass::single;
      break;
    case kInteger:
      input.class_id = kIntegerClasses[(c >> 4) & 7];
      a.class_id = kIntegerNames[(c >> 4) & 7];
      break;
    case kLogical:
      input.class_id = mxLOGICAL_CLASS;
      a.class_id = OctaveClass::logical;
      break;
    case kChar:
      input.class_id = mxCHAR_CLASS;
      a.class_id = OctaveClass::character;
      break;
    case kComplex:
      a.complex = true;
      a.imaginary = 0.25;
      break;
    case kSparse:
      a.sparse = true;
      break;
    default:
      break;
  }
  a.rows = fuzz_input::dimension(in);
  a.cols = fuzz_input::dimension(in);
  if (a.rows != 0 && a.cols > kMostElements / a.rows) {
    a.cols = 0;
  }
  const fuzz_input::Sizes sizes = first.columns < 0 ? fuzz_input::Sizes{static_cast<double>(a.cols),
                                                                        static_cast<double>(a.rows)}
                                                    : first;
  a.values = fuzz_input::values(in, static_cast<std::size_t>(a.rows * a.cols), sizes);
  if (a.sparse) {
    a.values.erase(std::remove(a.values.begin(), a.values.end(), 0.0), a.values.end());
  }
  if (input.class_id == mxLOGICAL_CLASS) {
    for (double& v : a.values) {
      v = (v != 0.0 && !std::isnan(v)) ? 1.0 : 0.0;
    }
  }
  return input;
}

// The call bytes: output count, input count (the kernel's below 0xF0, else the low three
// bits), the host's answer to "inf" (infinity below 0xF0, else the low two bits), the inputs.
Call decode(const Kernel& kernel, const std::uint8_t* data, std::size_t size) {
  Reader in(data, size);
  Call call;
  call.nlhs = in.byte() % (kernel.max_outputs + 2);
  const std::uint8_t n = in.byte();
  const int nrhs = n < 0xF0 ? static_cast<int>(kernel.inputs.size()) : n & 7;
  const std::uint8_t inf = in.byte();
  call.inf = inf < 0xF0 ? InfAnswer::infinity : static_cast<InfAnswer>(inf & 3);
  fuzz_input::Sizes first{-1, -1};
  for (int i = 0; i < nrhs; ++i) {
    call.inputs.push_back(decode_input(in, first));
    if (i == 0) {
      first = {static_cast<double>(call.inputs[0].array.cols),
               static_cast<double>(call.inputs[0].array.rows)};
    }
  }
  return call;
}

// The bytes of a call of real double inputs (the seeds).
Bytes encode(const Kernel& kernel) {
  Bytes out = {static_cast<std::uint8_t>(kernel.max_outputs), 0, 0};
  for (const valid_calls::Input& valid : kernel.inputs) {
    const Input input = real(valid);
    out.push_back(0);
    fuzz_input::put_dimension(out, input.array.rows);
    fuzz_input::put_dimension(out, input.array.cols);
    for (double v : input.array.values) {
      fuzz_input::put_value(out, v);
    }
  }
  return out;
}

Array build(const Input& input) {
  const OctaveArgument& a = input.array;
  if (a.complex) {
    return test_host::complex_doubles(a.rows, a.cols, a.values,
                                      std::vector<double>(a.values.size(), a.imaginary));
  }
  if (a.sparse) {
    return test_host::sparse_doubles(a.rows, a.cols, a.values);
  }
  if (input.class_id == mxDOUBLE_CLASS) {
    return test_host::doubles(a.rows, a.cols, a.values);
  }
  if (input.class_id == mxLOGICAL_CLASS) {
    return test_host::logical(a.rows, a.cols, std::vector<bool>(a.values.begin(), a.values.end()));
  }
  return test_host::numeric(input.class_id, a.rows, a.cols, a.values);
}

std::string octave_statement(const Kernel& kernel, const Call& call) {
  std::vector<OctaveArgument> arguments;
  for (const Input& input : call.inputs) {
    arguments.push_back(input.array);
  }
  std::string s = fuzz_input::octave_call(kernel.name, call.nlhs, arguments);
  static const char* const answers[] = {"", "fails", "returns a single", "returns []"};
  if (call.inf != InfAnswer::infinity) {
    s += "  % with a host whose call of inf " + std::string(answers[static_cast<int>(call.inf)]);
  }
  return s;
}

// --- Checks -------------------------------------------------------------------------------

// What the call did wrong, or "" when it behaved.
std::string misbehaviour(const Kernel& kernel, const Call& call, const Arrays& inputs,
                         const test_host::CallResult& r) {
  const std::string prefix = std::string(kernel.name) + ":";
  const std::size_t slots = static_cast<std::size_t>(std::max(call.nlhs, 1));
  if (!r.inputs_unchanged) {
    return "an input changed";
  }
  if (!r.slots_respected || r.outputs.size() != slots) {
    return "an output slot at or past max(nlhs, 1) was written";
  }
  std::string entry;  // the entry check that must fail, in the frame's order
  if (call.inputs.size() != kernel.inputs.size()) {
    entry = prefix + "inputCount";
  } else if (call.nlhs > kernel.max_outputs) {
    entry = prefix + "outputCount";
  } else if (!mxIsDouble(inputs[0])) {
    entry = prefix + "notDouble";
  }
  for (const test_host::Warning& w : r.warnings) {
    if (!r.ok) {
      return "failed with " + r.identifier + " after warning " + w.identifier;
    }
    if (w.identifier.compare(0, prefix.size(), prefix) != 0 || w.identifier == prefix ||
        w.message.empty()) {
      return "warned with identifier \"" + w.identifier + "\" and message \"" + w.message + "\"";
    }
  }
  if (!r.ok) {
    if (r.identifier.compare(0, prefix.size(), prefix) != 0 ||
        r.identifier.size() == prefix.size() || r.message.empty()) {
      return "failed with identifier \"" + r.identifier + "\" and message \"" + r.message + "\"";
    }
    if (!entry.empty() && r.identifier != entry) {
      return "failed with " + r.identifier + ", expected " + entry;
    }
    if (entry.empty() &&
        (r.identifier == prefix + "inputCount" || r.identifier == prefix + "outputCount" ||
         r.identifier == prefix + "notDouble")) {
      return "failed an entry check it passes: " + r.identifier;
    }
    return "";
  }
  if (!entry.empty()) {
    return "succeeded, expected " + entry;
  }
  const std::vector<valid_calls::Size> expected = sizes(kernel, inputs);
  for (std::size_t i = 0; i < slots; ++i) {
    const mxArray* out = r.outputs[i].get();
    const bool created = static_cast<int>(i) < kernel.created;
    if (!created) {
      if (out != nullptr) {
        return "stored output " + std::to_string(i + 1) + ", which it does not create";
      }
      continue;
    }
    if (out == nullptr) {
      return "left output " + std::to_string(i + 1) + " unset";
    }
    if (!mxIsDouble(out) || mxIsComplex(out) || mxIsSparse(out)) {
      return "output " + std::to_string(i + 1) + " is not a real double array";
    }
    if (test_host::rows(out) != expected[i].rows || test_host::cols(out) != expected[i].cols) {
      return "output " + std::to_string(i + 1) + " is " + std::to_string(test_host::rows(out)) +
             " x " + std::to_string(test_host::cols(out)) + ", expected " +
             std::to_string(expected[i].rows) + " x " + std::to_string(expected[i].cols);
    }
  }
  return "";
}

// --- The fuzzer ---------------------------------------------------------------------------

const Kernel* kernel = nullptr;
std::unique_ptr<test_host::Deliverable> deliverable;
bool print_calls = false;

// The kernels this build delivers (KERNELS_FUZZ_KERNELS), each with its entry of the table; a
// kernel without one ends the program, which fails the build that makes the fuzzer's links.
const std::vector<const Kernel*>& kernels() {
  static const std::vector<const Kernel*> fuzzed = [] {
    std::vector<const Kernel*> found;
    std::istringstream names(KERNELS_FUZZ_KERNELS);
    for (std::string name; names >> name;) {
      const Kernel* k = valid_calls::find(name);
      if (k == nullptr) {
        std::fprintf(stderr, "gateway fuzzer: %s has no valid call in test_host/valid_calls.cpp\n",
                     name.c_str());
        std::exit(2);
      }
      found.push_back(k);
    }
    return found;
  }();
  return fuzzed;
}

void write_seeds(const std::string& folder) {
  for (const Kernel* kp : kernels()) {
    const Kernel& k = *kp;
    const std::string dir = folder + "/" + k.name;
    std::filesystem::create_directories(dir);
    // The valid call with each output count it accepts.
    for (int nlhs = 0; nlhs <= k.max_outputs; ++nlhs) {
      Bytes bytes = encode(k);
      bytes[0] = static_cast<std::uint8_t>(nlhs);
      std::ofstream(dir + "/valid_nlhs" + std::to_string(nlhs), std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()),
                 static_cast<std::streamsize>(bytes.size()));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  if (const char* folder = std::getenv("KERNELS_FUZZ_WRITE_SEEDS")) {
    write_seeds(folder);
    std::exit(0);
  }
  std::vector<std::string> names;
  for (const Kernel* k : kernels()) {
    names.push_back(k->name);
  }
  fuzz_program::make_links_if_asked((*argv)[0], names);
  const std::string name = fuzz_program::kernel_name((*argv)[0]);
  for (const Kernel* k : kernels()) {
    if (name == k->name) {
      kernel = k;
    }
  }
  if (kernel == nullptr) {
    std::fprintf(stderr, "gateway fuzzer: run it as a link named after a kernel, not as %s\n",
                 name.c_str());
    std::exit(2);
  }
  print_calls = fuzz_program::runs_saved_inputs(*argc, *argv);
  test_host::set_storage_limit(kStorageLimit);
  deliverable = std::make_unique<test_host::Deliverable>(KERNELS_TEST_HOST_DIR, kernel->name);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Call call = decode(*kernel, data, size);
  if (print_calls) {
    std::printf("Octave call: %s\n", octave_statement(*kernel, call).c_str());
    std::fflush(stdout);
  }
  std::vector<Array> arrays;
  Arrays inputs;
  for (const Input& input : call.inputs) {
    arrays.push_back(build(input));
    inputs.push_back(arrays.back().get());
  }
  test_host::set_inf_answer(call.inf);
  const test_host::CallResult result = deliverable->call(call.nlhs, inputs);
  const std::string fault = misbehaviour(*kernel, call, inputs, result);
  if (!fault.empty()) {
    std::fprintf(stderr, "\n%s: %s\nOctave call: %s\n", kernel->name, fault.c_str(),
                 octave_statement(*kernel, call).c_str());
    std::abort();
  }
  return 0;
}
