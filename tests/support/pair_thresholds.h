// Thresholds for the differential tests of the bounded pair kernels: placed where a pair's
// running sum passes its bound (at every row group), on either side of it by an ulp, where
// the sum equals it (no stop), and where the full margin lies on a region border of the
// smoothed hinge.
#ifndef TESTS_SUPPORT_PAIR_THRESHOLDS_H
#define TESTS_SUPPORT_PAIR_THRESHOLDS_H

#include <cmath>
#include <random>
#include <vector>

#include "distance/sqdistance.h"
#include "tests/support/pair_inputs.h"

namespace pair_inputs {

// The running sum of pair (a, b) after each of its full row groups, as bounded_sqdistance
// forms it: element g - 1 after group g.
inline std::vector<double> group_sums(const double* a, const double* b, Index M) {
  std::vector<double> sums;
  for (Index g = 1; 4 * g <= M; ++g) {
    sums.push_back(distance::bounded_sqdistance(a, b, 4 * g, kInf));
  }
  return sums;
}

// One threshold per pair of P over the M-row X.
inline std::vector<double> thresholds(std::mt19937_64& random, const std::vector<double>& X,
                                      Index M, const std::vector<double>& P) {
  std::uniform_int_distribution<int> kind(0, 11);
  std::vector<double> T(P.size() / 2);
  for (std::size_t i = 0; i < T.size(); ++i) {
    const double* a = X.data() + frame::one_based_position(P[2 * i]) * M;
    const double* b = X.data() + frame::one_based_position(P[2 * i + 1]) * M;
    const std::vector<double> sums = group_sums(a, b, M);
    const double full = distance::bounded_sqdistance(a, b, M, kInf);
    double passed = full;  // a running sum to stop at, and the sum one group before it
    double before = 0.0;
    if (!sums.empty()) {
      std::uniform_int_distribution<std::size_t> group(0, sums.size() - 1);
      const std::size_t g = group(random);
      passed = sums[g];
      before = g > 0 ? sums[g - 1] : 0.0;
    }
    double t = 0.0;
    switch (kind(random)) {
      case 0:
        t = passed - 1.0;  // the bound rounds to about the sum: a stop or none
        break;
      case 1:
        t = std::nextafter(passed - 1.0, -kInf);
        break;
      case 2:
        t = std::nextafter(passed - 1.0, kInf);
        break;
      case 3:
      case 4:
        t = 0.5 * (before + passed) - 1.0;  // between two groups' sums
        break;
      case 5:
        t = full;  // margin about 0
        break;
      case 6:
        t = full - 1.0;  // margin about 1
        break;
      case 7:
        t = full - 0.5;  // quadratic
        break;
      case 8:
        t = full + std::ldexp(1.0, kind(random) * 4);  // linear
        break;
      case 9:
        t = kind(random) < 6 ? nan_value() : kind(random) < 6 ? kInf : -kInf;
        break;
      case 10:
        t = -5.0;  // a negative bound: a stop after the first group
        break;
      default:
        t = passed;
    }
    T[i] = t;
  }
  return T;
}

}  // namespace pair_inputs

#endif  // TESTS_SUPPORT_PAIR_THRESHOLDS_H
