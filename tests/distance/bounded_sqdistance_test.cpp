// bounded_sqdistance and the pair_sqnorms_capped core: the single running sum, its test after
// every full row group, and the untested tail rows.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "distance/pair_sqnorms_capped.h"
#include "distance/sqdistance.h"
#include "tests/support/bits.h"

namespace {

using testing_bits::bits;

constexpr double k2p27 = 134217728.0;          // 2^27
constexpr double k2p54 = 18014398509481984.0;  // 2^54
const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

double bounded(const std::vector<double>& difference, double bound) {
  const std::vector<double> zero(difference.size(), 0.0);
  return distance::bounded_sqdistance(difference.data(), zero.data(),
                                      static_cast<frame::Index>(difference.size()), bound);
}

TEST(BoundedSqdistance, StopsOnlyAfterAFullGroupThatPassesTheBound) {
  struct Case {
    const char* what;
    std::vector<double> difference;  // a - b, with b all zero
    double bound;
    double expected;
  };
  const std::vector<double> ones8(8, 1.0);
  const std::vector<double> ones7(7, 1.0);
  const Case cases[] = {
      {"stops after the first group", ones8, 1.0, 4.0},
      {"4 > 3.5 stops", ones7, 3.5, 4.0},
      {"4 > 4 is false: the tail is added", ones7, 4.0, 7.0},
      {"the tail is never tested", {0, 0, 0, 0, 10}, 1.0, 100.0},
      {"M = 3: no test", {5, 5, 5}, -kInf, 75.0},
      {"M = 0", {}, -1.0, 0.0},
      {"the last full group is tested", ones8, 7.5, 8.0},
      {"negative bound: one group", ones8, -3.0, 4.0},
      {"-Inf bound: one group", ones8, -kInf, 4.0},
      {"NaN bound never stops", ones8, kNaN, 8.0},
      {"+Inf bound never stops", ones8, kInf, 8.0},
      // Stopped, the NaN rows after the group are never reached.
      {"rows after a stop are not read", {1, 1, 1, 1, kNaN, kNaN, kNaN, kNaN}, 1.0, 4.0},
      // Within a group the squares are summed left to right before joining the sum.
      {"2^27 first: each 1 rounds away", {k2p27, 1, 1, 1}, kInf, k2p54},
      {"2^27 last: 1 + 1 + 1 first", {1, 1, 1, k2p27}, kInf, k2p54 + 4},
      {"the second group is summed to 4 first", {k2p27, 0, 0, 0, 1, 1, 1, 1}, kInf, k2p54 + 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bits(bounded(c.difference, c.bound)), bits(c.expected)) << c.what;
  }
  EXPECT_TRUE(std::isnan(bounded({1, kNaN, 1, 1, 100, 100, 100, 100}, 1.0)))
      << "a NaN sum never passes the bound";
}

TEST(PairSqnormsCapped, BoundsEachPairByItsThresholdPlusOne) {
  // Column 1 differs from column 2 by 1 in each of 8 rows, from column 3 by 2^27 in row 1 and
  // by 1 in rows 5 to 8.
  const std::vector<double> X = {1,         1, 1, 1, 1, 1, 1, 1,  //
                                 0,         0, 0, 0, 0, 0, 0, 0,  //
                                 1 + k2p27, 1, 1, 1, 0, 0, 0, 0};
  const std::vector<double> P = {1, 2, 2.9, 1, 1, 3, 2, 2};
  const std::vector<double> T = {0.0, 7.0, kInf, -5.0};
  std::vector<double> D(4, -1.0);
  distance::pair_sqnorms_capped(frame::Path::reference, X.data(), 8, 3, P.data(), 4, T.data(),
                                D.data());
  // Stopped at 4 (bound 1); full 8 (bound 8, 8 > 8 false); the single-sum 2^54 + 4 where the
  // four-lane order gives 2^54; equal indices 0 whatever the bound.
  EXPECT_EQ(bits(D), bits(std::vector<double>{4, 8, k2p54 + 4, 0}));
}

}  // namespace
