// What the generated calls of the valid-call table (valid_calls.cpp) are made of: a random
// source that gives the same numbers on every platform and library, doubles that break naive
// forms, 1-based indices valid and invalid, and the calls of a kernel that reads a data matrix
// and a pair matrix. Plain values only, as the table itself.
#ifndef TEST_HOST_STRESS_CALLS_H
#define TEST_HOST_STRESS_CALLS_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "test_host/valid_calls.h"

namespace valid_calls {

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

namespace stress {

inline double from_bits(std::uint64_t b) {
  double x;
  std::memcpy(&x, &b, sizeof x);
  return x;
}

inline const double kInf = from_bits(0x7ff0000000000000u);
inline const double kNaN = from_bits(0x7ff8000000000000u);
inline const double kNegativeNaN = from_bits(0xfff8000000000000u);

// Values that break naive forms: signed zeros and NaNs, infinities, subnormals, the extremes,
// and magnitudes whose sums depend on their order.
inline const double kAdversarial[] = {0.0,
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
inline double value(Random& r, unsigned adversarial_percent) {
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

inline std::vector<double> values(Random& r, std::size_t n, unsigned adversarial_percent) {
  std::vector<double> v(n);
  for (double& x : v) {
    x = value(r, adversarial_percent);
  }
  return v;
}

// A 1-based index in 1..n as the toolbox passes it, sometimes with a fractional part.
inline double index(Random& r, std::size_t n) {
  const double i = static_cast<double>(1 + r.below(n));
  return r.chance(20) ? i + 0.75 : i;
}

inline std::vector<double> indices(Random& r, std::size_t count, std::size_t n) {
  std::vector<double> v(count);
  for (double& x : v) {
    x = index(r, n);
  }
  return v;
}

// An invalid index of a range 1..n, as the messages show it.
inline double invalid_index(Random& r, std::size_t n) {
  const double bad[] = {0.0,   0.5,   -1.0, static_cast<double>(n) + 1.0, kNaN, kNegativeNaN, kInf,
                        -kInf, 1e300, -0.0};
  return bad[r.below(sizeof bad / sizeof bad[0])];
}

inline Input matrix(std::size_t rows, std::size_t cols, std::vector<double> v) {
  return Input{rows, cols, std::move(v)};
}

inline Input scalar(double v) { return Input{1, 1, {v}}; }

// Row counts: every tail of the vector forms (2, 4, 8 and the 4 x 8 tiles) and a few beyond.
inline const std::size_t kRows[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9, 10,
                                    11, 12, 13, 15, 16, 17, 23, 31, 33, 40};
// Pair and triplet counts: every tail of the pair groups, past the chunks of the rank-one sums.
inline const std::size_t kCounts[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 16, 17, 33, 300};

// The calls of a kernel that reads a data matrix and a 2 x K pair matrix, then the inputs that
// extra(call, r, M, N, K) adds or replaces: every row count with every pair count, data too
// large for the caches, and an invalid index in the pair matrix.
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

}  // namespace stress
}  // namespace valid_calls

#endif  // TEST_HOST_STRESS_CALLS_H
