// Generated inputs for the differential tests of the pair kernels' code paths: data whose
// values expose any change in the order of operations, and pair lists with equal, repeated,
// reversed and fractional indices.
#ifndef TESTS_SUPPORT_PAIR_INPUTS_H
#define TESTS_SUPPORT_PAIR_INPUTS_H

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "frame/index.h"
#include "tests/support/paths.h"

namespace pair_inputs {

using frame::Index;

constexpr double k2p27 = 134217728.0;  // 2^27: its square absorbs every 1 added to it
const double kInf = std::numeric_limits<double>::infinity();

// The NaN that the arithmetic makes itself (Inf - Inf, 0 * Inf), made here at run time: x86
// gives it the sign bit, ARM does not. With it as the only NaN of an input, every NaN of a
// computation has the same bits, whichever operand an addition of two NaNs returns, so that
// the results can be compared bit for bit.
inline double nan_value() {
  volatile double infinity = std::numeric_limits<double>::infinity();
  return infinity - infinity;
}

using test_paths::runnable_paths;

// A value of a data matrix: mostly spread over many binades, often small integers and 2^27
// (whose squares make a sum's grouping visible in its last bits), zeros of both signs,
// subnormals, and with `specials` now and then an infinity or NaN.
inline double value(std::mt19937_64& random, bool specials) {
  std::uniform_int_distribution<int> kind(0, 15);
  std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
  std::uniform_int_distribution<int> exponent(-30, 30);
  std::uniform_int_distribution<int> small(-3, 3);
  switch (kind(random)) {
    case 0:
      return k2p27;
    case 1:
      return -k2p27;
    case 2:
    case 3:
      return small(random);
    case 4:
      return kind(random) < 8 ? 0.0 : -0.0;
    case 5:
      return std::ldexp(mantissa(random), -1060);  // subnormal
    case 6:
      if (specials) {
        const int which = kind(random);
        return which < 2 ? kInf : which < 4 ? -kInf : which < 6 ? nan_value() : 1.0;
      }
      return 1.0;
    default:
      return std::ldexp(mantissa(random), exponent(random));
  }
}

inline std::vector<double> data_matrix(std::mt19937_64& random, Index M, Index N, bool specials) {
  std::vector<double> X(static_cast<std::size_t>(M * N));
  for (double& x : X) {
    x = value(random, specials);
  }
  return X;
}

// K pairs of 1-based indices into N >= 1 columns, pair i at 2i and 2i + 1: mostly random, also
// a column paired with itself, an earlier pair again or reversed, and indices with a
// fractional part (which truncates away).
inline std::vector<double> pairs(std::mt19937_64& random, Index K, Index N) {
  std::uniform_int_distribution<Index> column(1, N);
  std::uniform_int_distribution<int> kind(0, 9);
  const double fractions[] = {0.0, 0.5, 0.999};
  std::vector<double> P(static_cast<std::size_t>(2 * K));
  for (Index i = 0; i < K; ++i) {
    double a = static_cast<double>(column(random));
    double b = static_cast<double>(column(random));
    const int k = kind(random);
    if (k == 0) {
      b = a;
    } else if (k == 1 && i > 0) {
      std::uniform_int_distribution<Index> earlier(0, i - 1);
      const auto j = static_cast<std::size_t>(earlier(random));
      a = P[2 * j];
      b = P[2 * j + 1];
      if (kind(random) < 5) {
        std::swap(a, b);
      }
    } else if (k == 2) {
      a += fractions[static_cast<std::size_t>(kind(random)) % 3];
      b += fractions[static_cast<std::size_t>(kind(random)) % 3];
    }
    P[static_cast<std::size_t>(2 * i)] = a;
    P[static_cast<std::size_t>(2 * i + 1)] = b;
  }
  return P;
}

}  // namespace pair_inputs

#endif  // TESTS_SUPPORT_PAIR_INPUTS_H
