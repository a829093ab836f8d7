// The same calls of every kernel named on the command line, through the test host, and what
// each returns, written to a record file:
//   same_bits RECORD KERNEL... [--compare REFERENCE]
// The calls are the kernel's valid call (test_host/valid_calls.h) and calls generated here alike
// on every platform: data with NaN, infinities, -0, subnormals, huge and tiny magnitudes that
// expose the order of summation, ties, every row count up to past the widest vector tail, pair
// and triplet counts past the chunk sizes, a data matrix too large for the caches, fractional
// and invalid indices, and malformed calls. Each record line holds one call: its number, whether
// it succeeded, the error identifier and message or the warnings, and every output's size with
// the bits of each of its doubles. Two builds give the same bits, errors and warnings exactly
// when their records are equal:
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
#include "test_host/test_host.h"
#include "test_host/valid_calls.h"

namespace {

using test_host::Array;
using test_host::CallResult;

// splitmix64: the same numbers on every platform and library.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15u);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
    return z ^ (z >> 31);
  }
  std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }
  bool chance(unsigned percent) { return next() % 100 < percent; }

 private:
  std::uint64_t state_;
};

double from_bits(std::uint64_t b) {
  double x;
  std::memcpy(&x, &b, sizeof x);
  return x;
}

std::uint64_t bits_of(double x) {
  std::uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

const double kInf = from_bits(0x7ff0000000000000u);
const double kNaN = from_bits(0x7ff8000000000000u);
const double kNegativeNaN = from_bits(0xfff8000000000000u);

// Values that break naive forms: signed zeros and NaNs, infinities, subnormals, the extremes,
// and magnitudes whose sums depend on their order.
const double kAdversarial[] = {0.0,
                               -0.0,
                               1.0,
                               -1.0,
                               0.5,
                               3.0,
                               1e16,
                               -1e16,
                               1.0000000000000002,
                               9007199254740992.0,
                               1e-16,
                               1e-300,
                               4.9406564584124654e-324,
                               -2.2250738585072009e-308,
                               1e300,
                               -1e300,
                               1.7976931348623157e308,
                               kInf,
                               -kInf,
                               kNaN,
                               kNegativeNaN};

// A double: mostly a full-mantissa value in [-4, 4) scaled by 2^-40..2^40, else an adversarial
// one or a random subnormal.
double value(Random& r, unsigned adversarial_percent) {
  if (r.chance(adversarial_percent)) {
    if (r.chance(10)) {
      return from_bits((r.next() >> 12) | (r.chance(50) ? 0x8000000000000000u : 0));
    }
    return kAdversarial[r.below(sizeof kAdversarial / sizeof kAdversarial[0])];
  }
  const double unit = static_cast<double>(r.next() >> 11) * 0x1p-53;  // [0, 1), exact
  const int scale = static_cast<int>(r.below(81)) - 40;
  double x = (unit * 8.0 - 4.0);
  for (int i = 0; i < scale; ++i) {
    x *= 2.0;
  }
  for (int i = 0; i > scale; --i) {
    x *= 0.5;
  }
  return x;
}

std::vector<double> values(Random& r, std::size_t n, unsigned adversarial_percent) {
  std::vector<double> v(n);
  for (double& x : v) {
    x = value(r, adversarial_percent);
  }
  return v;
}

// A 1-based index in 1..n as the toolbox passes it, sometimes with a fractional part.
double index(Random& r, std::size_t n) {
  const double i = static_cast<double>(1 + r.below(n));
  return r.chance(20) ? i + 0.75 : i;
}

std::vector<double> indices(Random& r, std::size_t count, std::size_t n) {
  std::vector<double> v(count);
  for (double& x : v) {
    x = index(r, n);
  }
  return v;
}

// An invalid index of a range 1..n, as the messages show it.
double invalid_index(Random& r, std::size_t n) {
  const double bad[] = {0.0,   0.5,   -1.0, static_cast<double>(n) + 1.0, kNaN, kNegativeNaN, kInf,
                        -kInf, 1e300, -0.0};
  return bad[r.below(sizeof bad / sizeof bad[0])];
}

// One call: its inputs (built arrays) and output count.
struct Call {
  std::vector<Array> inputs;
  int nlhs;
};

Array matrix(std::size_t rows, std::size_t cols, std::vector<double> v) {
  return test_host::doubles(rows, cols, v);
}

// Row counts: every tail of the vector forms (2, 4, 8 and the 4 x 8 tiles) and a few beyond.
const std::size_t kRows[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9, 10,
                             11, 12, 13, 15, 16, 17, 23, 31, 33, 40};
// Pair and triplet counts: every tail of the pair groups, past the chunks of the rank-one sums.
const std::size_t kCounts[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 16, 17, 33, 300};

// The calls of a kernel that reads a data matrix and a 2 x K pair matrix (and per-pair inputs).
template <typename Extra>
void pair_calls(std::vector<Call>& calls, Random& r, int nlhs, Extra extra) {
  for (std::size_t M : kRows) {
    for (std::size_t K : kCounts) {
      const std::size_t N = 1 + r.below(12);
      Call c{{}, nlhs};
      c.inputs.push_back(matrix(M, N, values(r, M * N, 8)));
      c.inputs.push_back(matrix(2, K, indices(r, 2 * K, N)));
      extra(c, r, M, N, K);
      calls.push_back(std::move(c));
    }
  }
  // Data too large for the caches, where the pair loops fetch columns ahead.
  const std::size_t M = 5;
  const std::size_t N = 120000;
  const std::size_t K = 400;
  Call big{{}, nlhs};
  big.inputs.push_back(matrix(M, N, values(r, M * N, 2)));
  big.inputs.push_back(matrix(2, K, indices(r, 2 * K, N)));
  extra(big, r, M, N, K);
  calls.push_back(std::move(big));
  // An invalid index in a pair matrix.
  for (int i = 0; i < 6; ++i) {
    Call bad{{}, nlhs};
    bad.inputs.push_back(matrix(3, 4, values(r, 12, 8)));
    std::vector<double> P = indices(r, 10, 4);
    P[r.below(10)] = invalid_index(r, 4);
    bad.inputs.push_back(matrix(2, 5, P));
    extra(bad, r, 3, 4, 5);
    calls.push_back(std::move(bad));
  }
}

void thresholds(Call& c, Random& r, std::size_t, std::size_t, std::size_t K) {
  c.inputs.push_back(matrix(K, 1, values(r, K, 15)));
}

std::vector<Call> calls_of(const std::string& kernel) {
  std::vector<Call> calls;
  std::uint64_t seed = 0xcbf29ce484222325u;  // FNV-1a of the kernel's name
  for (unsigned char ch : kernel) {
    seed = (seed ^ ch) * 0x100000001b3u;
  }
  Random r(seed);
  // The table's valid call first: every kernel has it, whether or not it has calls below.
  const valid_calls::Entry* entry = valid_calls::find(kernel);
  if (entry == nullptr) {
    return calls;
  }
  Call valid{{}, entry->max_outputs};
  for (const valid_calls::Input& in : entry->inputs) {
    valid.inputs.push_back(matrix(in.rows, in.cols, in.values));
  }
  calls.push_back(std::move(valid));
  const auto none = [](Call&, Random&, std::size_t, std::size_t, std::size_t) {};
  if (kernel == "pair_sqnorms") {
    pair_calls(calls, r, 1, none);
  } else if (kernel == "pair_sqnorms_capped" || kernel == "pair_margin_loss") {
    pair_calls(calls, r, 1, thresholds);
  } else if (kernel == "pair_margin_loss_slopes") {
    pair_calls(calls, r, 3, [](Call& c, Random& q, std::size_t, std::size_t, std::size_t K) {
      const std::size_t groups = 1 + q.below(4);
      c.inputs.push_back(matrix(K, 1, values(q, K, 15)));
      std::vector<double> G = indices(q, K, groups);
      if (K > 0 && q.chance(10)) {
        G[q.below(K)] = invalid_index(q, groups);  // an error only where that pair is not flat
      }
      c.inputs.push_back(matrix(K, 1, G));
      c.inputs.push_back(
          test_host::scalar(q.chance(10) ? invalid_index(q, groups) : index(q, groups)));
      c.inputs.push_back(test_host::scalar(static_cast<double>(groups)));
    });
  } else if (kernel == "link_rank1_sum") {
    pair_calls(calls, r, 1, [](Call& c, Random& q, std::size_t, std::size_t N, std::size_t) {
      c.inputs.push_back(matrix(N, 1, values(q, N, 15)));
    });
  } else if (kernel == "link_scaled_sqnorms") {
    // Its index vectors are the two rows of the generated pair matrix.
    pair_calls(calls, r, 1, [](Call& c, Random& q, std::size_t, std::size_t N, std::size_t K) {
      const std::vector<double> P = test_host::values(c.inputs[1].get());
      std::vector<double> I(K);
      std::vector<double> J(K);
      for (std::size_t i = 0; i < K; ++i) {
        I[i] = P[2 * i];
        J[i] = P[2 * i + 1];
      }
      c.inputs[1] = matrix(K, 1, I);
      c.inputs.push_back(matrix(1, K, J));
      c.inputs.push_back(matrix(N, 1, values(q, N, 15)));
    });
  } else if (kernel == "triplet_rank1_sum") {
    pair_calls(calls, r, 1, [](Call& c, Random& q, std::size_t, std::size_t N, std::size_t K) {
      std::vector<double> T = indices(q, 3 * K, N);
      if (K > 0 && q.chance(8)) {
        T[q.below(3 * K)] = invalid_index(q, N);
      }
      c.inputs[1] = matrix(3, K, T);
      c.inputs.push_back(matrix(K, 1, values(q, K, 15)));
    });
  } else if (kernel == "margin_loss" || kernel == "margin_loss_split" ||
             kernel == "margin_loss_slopes") {
    const int nlhs = kernel == "margin_loss" ? 1 : kernel == "margin_loss_slopes" ? 2 : 3;
    for (std::size_t n : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 15, 16, 17, 31, 33, 127, 128, 129, 1000}) {
      for (unsigned adversarial : {0u, 10u, 60u}) {
        Call c{{}, nlhs};
        // Margins around the hinge's corners, then anything.
        std::vector<double> m = values(r, n, adversarial);
        for (double& x : m) {
          if (r.chance(30)) {
            x = static_cast<double>(r.below(9)) * 0.25 - 1.0 + (r.chance(50) ? 1e-17 : 0.0);
          }
        }
        c.inputs.push_back(r.chance(50) ? matrix(n, 1, m) : matrix(1, n, m));
        calls.push_back(std::move(c));
      }
    }
  } else if (kernel == "k_lowest") {
    for (std::size_t M : {0, 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 33, 100, 1000}) {
      for (std::size_t k : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{3},
                            std::size_t{5}, M, M + 2}) {
        const std::size_t N = r.below(4);
        Call c{{}, 2};
        // Few distinct values, so that ties compete for the last places.
        std::vector<double> A = values(r, M * N, 20);
        for (double& x : A) {
          if (r.chance(40)) {
            x = static_cast<double>(r.below(4));
          }
        }
        c.inputs.push_back(matrix(M, N, A));
        c.inputs.push_back(test_host::scalar(static_cast<double>(k) + (r.chance(30) ? 0.5 : 0)));
        calls.push_back(std::move(c));
      }
    }
    for (double k : {-1.0, kNaN, kNegativeNaN, kInf, 1e300, -0.5}) {
      Call c{{}, 2};
      c.inputs.push_back(matrix(3, 2, values(r, 6, 0)));
      c.inputs.push_back(test_host::scalar(k));
      calls.push_back(std::move(c));
    }
  } else if (kernel == "overshoot_columnwise" || kernel == "overshoot_anchorwise") {
    const bool columnwise = kernel == "overshoot_columnwise";
    for (std::size_t m : {0, 1, 3, 8}) {
      for (std::size_t p : {0, 1, 2, 3, 4, 5, 7, 8, 9, 16, 17, 33, 100}) {
        const std::size_t n = r.below(6);
        const std::size_t rows = m == 0 ? 0 : r.below(6);
        Call c{{}, static_cast<int>(1 + r.below(3))};
        c.inputs.push_back(matrix(m, n, values(r, m * n, 10)));
        std::vector<double> R = m == 0 ? std::vector<double>() : indices(r, rows, m);
        if (rows > 0 && r.chance(10)) {
          R[r.below(rows)] = invalid_index(r, m);
        }
        const std::size_t value_cols = columnwise ? n : rows;
        c.inputs.push_back(matrix(p, value_cols, values(r, p * value_cols, 10)));
        c.inputs.push_back(matrix(rows, 1, R));
        calls.push_back(std::move(c));
      }
    }
  } else if (kernel == "metric_triplet_update") {
    // Linux alone: a metric near the identity, small perturbations, every visit order.
    for (std::size_t d : {1, 2, 3, 4, 5, 7, 8, 9, 17}) {
      for (std::size_t T : {1, 2, 3, 5, 8}) {
        const std::size_t N = 2 + r.below(6);
        Call c{{}, 1};
        c.inputs.push_back(matrix(d, N, values(r, d * N, 5)));
        c.inputs.push_back(matrix(3, T, indices(r, 3 * T, N)));
        std::vector<double> W(d * d, 0.0);
        for (std::size_t i = 0; i < d; ++i) {
          for (std::size_t j = i; j < d; ++j) {
            W[i * d + j] = W[j * d + i] = (i == j ? 1.0 : 0.0) + value(r, 0) * 0x1p-6;
          }
        }
        c.inputs.push_back(matrix(d, d, W));
        std::vector<double> perturbation = values(r, d * T, 5);
        for (double& x : perturbation) {
          x *= 0x1p-8;
        }
        c.inputs.push_back(matrix(d, T, perturbation));
        c.inputs.push_back(matrix(T, 1, indices(r, T, T)));
        c.inputs.push_back(test_host::scalar(static_cast<double>(1 + r.below(40))));
        c.inputs.push_back(test_host::scalar(0.125 * static_cast<double>(r.below(4))));
        calls.push_back(std::move(c));
      }
    }
  } else if (kernel == "bin_totals") {
    for (std::size_t n : {0, 1, 2, 3, 4, 5, 7, 8, 9, 16, 17, 33, 1000}) {
      for (std::size_t B : {1, 2, 3, 10, 64}) {
        Call c{{}, 1};
        c.inputs.push_back(matrix(n, 1, values(r, n, 15)));
        std::vector<double> I = indices(r, n, B);
        if (n > 0 && r.chance(10)) {
          I[r.below(n)] = invalid_index(r, B);
        }
        c.inputs.push_back(matrix(1, n, I));
        c.inputs.push_back(
            test_host::scalar(r.chance(10) ? invalid_index(r, B) : static_cast<double>(B)));
        calls.push_back(std::move(c));
      }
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
