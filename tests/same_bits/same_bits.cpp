// The same calls of every kernel named on the command line, through the test host, and what
// each returns, written to a record file:
//   same_bits RECORD KERNEL... [--compare REFERENCE]
// The calls are the kernel's valid call and the calls its generator makes (both in
// test_host/valid_calls.cpp) from a seed of its name, alike on every platform: data with NaN,
// infinities, -0, subnormals, huge and tiny magnitudes that expose the order of summation, ties,
// every row count up to past the widest vector tail, pair and triplet counts past the chunk
// sizes, a data matrix too large for the caches, fractional and invalid indices; then malformed
// calls that the frame refuses. Each record line holds one call: its number, whether it
// succeeded, the error identifier and message or the warnings, and every output's size with the
// bits of each of its doubles. Two builds give the same bits, errors and warnings exactly when
// their records are equal:
// --compare reads another build's record and fails at the first line that differs.
//
// Where the test host can enter a kernel with other stack alignments (test_host::stack_shifts:
// every multiple of 4 on Windows x86, 0 and 16 modulo 32 on x64), every call is made again with
// each and must give the same as the direct call, and must not fault.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "frame/index.h"
#include "test_host/stress_calls.h"
#include "test_host/test_host.h"
#include "test_host/valid_calls.h"

namespace {

using test_host::Array;
using test_host::CallResult;

std::uint64_t bits_of(double x) {
  std::uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

// One call: its inputs (built arrays) and output count.
struct Call {
  std::vector<Array> inputs;
  int nlhs;
};

Array matrix(std::size_t rows, std::size_t cols, std::vector<double> v) {
  return test_host::doubles(rows, cols, v);
}

Call built(const valid_calls::Call& plain) {
  Call c{{}, plain.nlhs};
  for (const valid_calls::Input& in : plain.inputs) {
    c.inputs.push_back(matrix(in.rows, in.cols, in.values));
  }
  return c;
}

std::vector<Call> calls_of(const std::string& kernel) {
  std::vector<Call> calls;
  const valid_calls::Entry* entry = valid_calls::find(kernel);
  if (entry == nullptr) {
    return calls;
  }
  // The table's valid call first, then the kernel's generated calls, if it has any.
  calls.push_back(built({entry->inputs, entry->max_outputs}));
  if (entry->stress != nullptr) {
    std::uint64_t seed = 0xcbf29ce484222325u;  // FNV-1a of the kernel's name
    for (unsigned char ch : kernel) {
      seed = (seed ^ ch) * 0x100000001b3u;
    }
    valid_calls::Random r(seed);
    std::vector<valid_calls::Call> generated;
    entry->stress(generated, r);
    for (const valid_calls::Call& plain : generated) {
      calls.push_back(built(plain));
    }
  }
  // The frame's checks: one input too few, one output too many, a first input not double.
  const std::size_t inputs = entry->inputs.size();
  Call fewer{{}, entry->max_outputs};
  for (std::size_t i = 0; i + 1 < inputs; ++i) {
    fewer.inputs.push_back(matrix(1, 1, {1.0}));
  }
  calls.push_back(std::move(fewer));
  Call too_many_outputs{{}, 4};
  for (std::size_t i = 0; i < inputs; ++i) {
    too_many_outputs.inputs.push_back(matrix(1, 1, {1.0}));
  }
  calls.push_back(std::move(too_many_outputs));
  Call single{{}, 1};
  single.inputs.push_back(test_host::numeric(mxSINGLE_CLASS, 1, 1, {1.0}));
  for (std::size_t i = 1; i < inputs; ++i) {
    single.inputs.push_back(matrix(1, 1, {1.0}));
  }
  calls.push_back(std::move(single));
  return calls;
}

// Control characters and backslashes escaped, so that a record line is one line.
std::string escaped(const std::string& text) {
  std::string out;
  char buffer[8];
  for (unsigned char ch : text) {
    if (ch == '\\' || ch < 0x20 || ch >= 0x7f) {
      std::snprintf(buffer, sizeof buffer, "\\x%02x", ch);
      out += buffer;
    } else {
      out += static_cast<char>(ch);
    }
  }
  return out;
}

// The message with the build's largest count (frame::kMaxElements, which a message that names a
// count's range shows) as a name: it is 2^59 in a 64-bit build and 2^28 - 1 in a 32-bit one.
std::string with_named_limit(std::string message) {
  const std::string limit = std::to_string(frame::kMaxElements);
  for (std::size_t at = message.find(limit); at != std::string::npos; at = message.find(limit)) {
    message.replace(at, limit.size(), "kMaxElements");
  }
  return message;
}

std::string record(const std::string& kernel, std::size_t number, const CallResult& result) {
  std::string line = kernel + " #" + std::to_string(number);
  if (!result.ok) {
    return line + " error " + result.identifier + " " + escaped(with_named_limit(result.message));
  }
  for (const test_host::Warning& warning : result.warnings) {
    line += " warns " + warning.identifier + " " + escaped(warning.message);
  }
  line += " ok";
  char buffer[24];
  for (const Array& out : result.outputs) {
    if (!out) {
      line += " | none";
      continue;
    }
    line += " | " + std::to_string(test_host::rows(out.get())) + "x" +
            std::to_string(test_host::cols(out.get()));
    for (double x : test_host::values(out.get())) {
      std::snprintf(buffer, sizeof buffer, " %016llx", static_cast<unsigned long long>(bits_of(x)));
      line += buffer;
    }
  }
  return line;
}

// Whether two record lines are equal but for results that are NaN in both. A NaN computed from
// two NaNs carries the sign and payload of either: IEEE 754 leaves the choice open, and the
// compiler orders the operands of an addition or a multiplication as it likes (x86 and x64 code
// differ). Every other double, and every message (whose NaNs are inputs), must be the same.
bool same_but_nans(const std::string& a, const std::string& b, std::size_t& other_nans) {
  if (a == b) {
    return true;
  }
  const std::size_t results = a.find(" ok");
  if (results == std::string::npos || a.size() != b.size() ||
      a.compare(0, results, b, 0, results) != 0) {
    return false;
  }
  // The results: 16 hexadecimal digits each, after a space.
  for (std::size_t i = results; i < a.size(); ++i) {
    if (a[i] == b[i]) {
      continue;
    }
    const std::size_t start = a.rfind(' ', i) + 1;
    const std::size_t end = std::min(a.find(' ', start), a.size());
    const std::string x = a.substr(start, end - start);
    const std::string y = b.substr(start, end - start);
    const std::uint64_t magnitude = 0x7fffffffffffffffu;
    const std::uint64_t infinity = 0x7ff0000000000000u;
    if (x.size() != 16 || y.size() != 16 || (std::stoull(x, nullptr, 16) & magnitude) <= infinity ||
        (std::stoull(y, nullptr, 16) & magnitude) <= infinity) {
      return false;
    }
    ++other_nans;
    i = end;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> kernels;
  std::string reference;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--compare") == 0 && i + 1 < argc) {
      reference = argv[++i];
    } else {
      kernels.push_back(argv[i]);
    }
  }
  if (argc < 3 || kernels.empty()) {
    std::fprintf(stderr, "usage: same_bits RECORD KERNEL... [--compare REFERENCE]\n");
    return 2;
  }
  std::ofstream out(argv[1], std::ios::binary);
  int failures = 0;
  std::size_t lines = 0;
  for (const std::string& kernel : kernels) {
    const test_host::Deliverable deliverable(KERNELS_TEST_HOST_DIR, kernel);
    const std::vector<Call> calls = calls_of(kernel);
    if (calls.empty()) {
      std::fprintf(stderr, "same_bits: %s has no valid call in test_host/valid_calls.cpp\n",
                   kernel.c_str());
      return 2;
    }
    for (std::size_t n = 0; n < calls.size(); ++n) {
      std::vector<const mxArray*> inputs;
      for (const Array& a : calls[n].inputs) {
        inputs.push_back(a.get());
      }
      const std::string direct = record(kernel, n, deliverable.call(calls[n].nlhs, inputs));
      out << direct << '\n';
      ++lines;
      for (int shift : test_host::stack_shifts()) {
        test_host::set_stack_shift(shift);
        const std::string shifted = record(kernel, n, deliverable.call(calls[n].nlhs, inputs));
        test_host::set_stack_shift(-1);
        if (shifted != direct && ++failures <= 5) {
          std::fprintf(stderr, "%s call %zu differs entered %d bytes below a 32-byte boundary\n",
                       kernel.c_str(), n, shift);
        }
      }
    }
  }
  out.close();
  std::printf("%zu calls of %zu kernels recorded in %s, each also with %zu stack alignments\n",
              lines, kernels.size(), argv[1], test_host::stack_shifts().size());
  if (failures > 0) {
    std::fprintf(stderr, "%d calls differ with another stack alignment\n", failures);
    return 1;
  }
  if (!reference.empty()) {
    std::ifstream mine(argv[1], std::ios::binary);
    std::ifstream theirs(reference, std::ios::binary);
    if (!theirs) {
      std::fprintf(stderr, "same_bits: cannot read %s\n", reference.c_str());
      return 1;
    }
    std::string a;
    std::string b;
    std::size_t other_nans = 0;
    for (std::size_t line = 1;; ++line) {
      const bool more_a = static_cast<bool>(std::getline(mine, a));
      const bool more_b = static_cast<bool>(std::getline(theirs, b));
      if (!more_a && !more_b) {
        break;
      }
      if (more_a != more_b || !same_but_nans(a, b, other_nans)) {
        std::fprintf(stderr, "line %zu differs from %s:\n  here:  %.300s\n  there: %.300s\n", line,
                     reference.c_str(), more_a ? a.c_str() : "(end)", more_b ? b.c_str() : "(end)");
        return 1;
      }
    }
    std::printf("every line equals %s; %zu results are NaN in both, with another sign or payload\n",
                reference.c_str(), other_nans);
  }
  return 0;
}
