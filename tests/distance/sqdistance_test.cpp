#include "distance/sqdistance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "distance/pair_sqnorms.h"
#include "tests/support/bits.h"

namespace {

using testing_bits::bits;

constexpr double k2p27 = 134217728.0;          // 2^27
constexpr double k2p54 = 18014398509481984.0;  // 2^54
const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The four-lane order written out plainly: row r of a full group to lane r mod 4, tail rows
// to lane 2.
double lane_sum(const std::vector<double>& a, const std::vector<double>& b) {
  double s[4] = {0.0, 0.0, 0.0, 0.0};
  const std::size_t full = a.size() >= 4 ? a.size() / 4 * 4 : 0;
  for (std::size_t r = 0; r < a.size(); ++r) {
    const double e = a[r] - b[r];
    s[r < full ? r % 4 : 2] += e * e;
  }
  return (s[0] + s[1]) + (s[2] + s[3]);
}

double column(const std::vector<double>& a, const std::vector<double>& b) {
  return distance::column_sqdistance(a.data(), b.data(), static_cast<frame::Index>(a.size()));
}

TEST(ColumnSqdistance, LanesAndTailFixTheRounding) {
  struct Case {
    const char* what;
    std::vector<double> difference;  // a - b, with b all zero
    double expected;
  };
  const Case cases[] = {
      // Lanes 2^54, 1, 2, 1: S0 + S1 rounds to 2^54, S2 + S3 = 3, the sum rounds up to 2^54 + 4.
      {"M = 5, tail row in lane 2", {k2p27, 1, 1, 1, 1}, k2p54 + 4},
      // The three tail rows land on the 2^54 in lane 2 and each rounds away.
      {"M = 7, tail rows in lane 2", {0, 0, k2p27, 0, 1, 1, 1}, k2p54},
      {"M = 0", {}, 0.0},
      {"M = 1", {3}, 9.0},
      {"M = 2", {3, 4}, 25.0},
      {"M = 3, left to right", {k2p27, 1, 1}, k2p54},
      {"M = 3, small first", {2, 1, k2p27}, k2p54 + 4},
  };
  for (const Case& c : cases) {
    const std::vector<double> zero(c.difference.size(), 0.0);
    EXPECT_EQ(bits(column(c.difference, zero)), bits(c.expected)) << c.what;
    EXPECT_EQ(bits(column(zero, c.difference)), bits(c.expected)) << c.what << ", reversed";
  }
}

TEST(ColumnSqdistance, NonFiniteValues) {
  EXPECT_TRUE(std::isnan(column({1, 2, kNaN, 4, 5}, {0, 0, 0, 0, 0})));
  EXPECT_EQ(column({1, kInf, 3, 4}, {0, 0, 0, 0}), kInf);
  EXPECT_EQ(column({1, 2, 3, 4, 5}, {0, 0, 0, 0, -kInf}), kInf);
  EXPECT_TRUE(std::isnan(column({kInf, 0}, {kInf, 0}))) << "Inf - Inf is NaN";
}

TEST(ColumnSqdistance, MatchesTheLaneOrderOnAdversarialData) {
  // Values spread over many binades make every reordering visible in the last bits.
  std::mt19937_64 random(20261222);
  std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
  std::uniform_int_distribution<int> exponent(-30, 30);
  for (int trial = 0; trial < 2000; ++trial) {
    const std::size_t M = static_cast<std::size_t>(trial % 23);
    std::vector<double> a(M);
    std::vector<double> b(M);
    for (std::size_t r = 0; r < M; ++r) {
      a[r] = std::ldexp(mantissa(random), exponent(random));
      b[r] = std::ldexp(mantissa(random), exponent(random));
    }
    ASSERT_EQ(bits(column(a, b)), bits(lane_sum(a, b))) << "M = " << M;
    ASSERT_EQ(bits(column(a, b)), bits(column(b, a))) << "M = " << M;
  }
}

TEST(PairSqnorms, AssignsEveryPairAndTruncatesIndices) {
  // Columns (0, 0), (1, 0), (3, 4) of a 2 x 3 matrix.
  const std::vector<double> X = {0, 0, 1, 0, 3, 4};
  const std::vector<double> P = {1, 2, 1, 3, 3.9, 1, 2, 2};
  std::vector<double> D(4, -1.0);
  distance::pair_sqnorms(frame::Path::reference, X.data(), 2, 3, P.data(), 4, D.data());
  EXPECT_EQ(D, (std::vector<double>{1, 25, 25, 0}));
}

}  // namespace
