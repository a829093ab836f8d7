// The two pair hinge kernels: margins from bounded distances, the grouped weight and slope
// matrices, and the stop at a pair that would write outside them.
#include "hinge/pair_margin_loss.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "distance/sqdistance.h"
#include "hinge/pair_margin_loss_slopes.h"
#include "hinge/smoothed_hinge.h"
#include "tests/support/bits.h"

namespace {

using frame::Index;
using hinge::Unwritable;
using testing_bits::bits;

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// The column count of an M-row data matrix.
Index columns(const std::vector<double>& X, Index M) {
  return M > 0 ? static_cast<Index>(X.size()) / M : 0;
}

struct Grouped {
  hinge::GroupedLoss result;
  std::vector<double> W;
  std::vector<double> S;
};

Grouped grouped(const std::vector<double>& X, Index M, const std::vector<double>& P,
                const std::vector<double>& T, const std::vector<double>& G, double c, Index k) {
  const auto K = static_cast<Index>(T.size());
  Grouped g{{},
            std::vector<double>(static_cast<std::size_t>(K * k), 0.0),
            std::vector<double>(static_cast<std::size_t>(K * k), 0.0)};
  g.result =
      hinge::pair_margin_loss_slopes(frame::Path::reference, X.data(), M, columns(X, M), P.data(),
                                     K, T.data(), G.data(), c, k, g.W.data(), g.S.data());
  return g;
}

double loss(const std::vector<double>& X, Index M, const std::vector<double>& P,
            const std::vector<double>& T) {
  return hinge::pair_margin_loss(frame::Path::reference, X.data(), M, columns(X, M), P.data(),
                                 static_cast<Index>(T.size()), T.data());
}

// Columns (0, 0), (1, 0), (3, 4); pairs (1, 2), (1, 3), (2, 2), (1, 3) with thresholds 0.5,
// 30, 0.25, 2: distances 1, 25, 0, 25 and margins 0.5, -5, -0.25, 23.
const std::vector<double> kX = {0, 0, 1, 0, 3, 4};
const std::vector<double> kP = {1, 2, 1, 3, 2, 2, 1, 3};
const std::vector<double> kT = {0.5, 30, 0.25, 2};

TEST(PairMarginLoss, TheWorkedExample) {
  EXPECT_EQ(loss(kX, 2, kP, kT), 6.375);  // 0.125 + 5.5 + 0.75

  const Grouped g = grouped(kX, 2, kP, kT, {2, 1, 2, 1}, 3, 3);
  EXPECT_EQ(g.result.stop, Unwritable::none);
  EXPECT_EQ(g.result.loss, 6.375);
  // 4 x 3, column-major: weights 0.5 at (1, 2), 1 at (2, 1) and (3, 2); slopes in column 3.
  EXPECT_EQ(bits(g.W), bits(std::vector<double>{0, 1, 0, 0, 0.5, 0, 1, 0, 0, 0, 0, 0}));
  EXPECT_EQ(bits(g.S), bits(std::vector<double>{0, 0, 0, 0, 0, 0, 0, 0, -0.5, -1, -1, 0}));
}

TEST(PairMarginLoss, MarginsFromBoundedDistances) {
  // Two 4-row columns that differ by 1 in every row: distance 4.
  const std::vector<double> X4 = {1, 1, 1, 1, 0, 0, 0, 0};
  const std::vector<double> P = {1, 2};
  const struct {
    double threshold;
    double term;
  } cases[] = {{4, 0.5}, {3.5, 0.125}, {5, 1.5}, {3, 0}, {kNaN, 0}, {kInf, kInf}};
  for (const auto& c : cases) {
    EXPECT_EQ(bits(loss(X4, 4, P, {c.threshold})), bits(c.term)) << c.threshold;
    const Grouped g = grouped(X4, 4, P, {c.threshold}, {1}, 1, 1);
    EXPECT_EQ(bits(g.result.loss), bits(c.term)) << c.threshold;
  }
  // Eight rows differing by 1, threshold 0: stopped at 4 after one group, flat like 8.
  const std::vector<double> X8 = {1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(bits(loss(X8, 8, P, {0.0})), bits(0.0));
  // A NaN coordinate makes the margin NaN: flat, nothing added or written.
  const std::vector<double> Xnan = {1, kNaN, 0, 0};
  EXPECT_EQ(bits(loss(Xnan, 2, P, {5.0})), bits(0.0));
  const Grouped g = grouped(Xnan, 2, P, {5.0}, {1}, 1, 1);
  EXPECT_EQ(bits(g.W), bits(std::vector<double>{0.0}));
  EXPECT_EQ(bits(g.S), bits(std::vector<double>{0.0}));
  // No rows: every distance is +0.0 and every margin -t.
  EXPECT_EQ(loss({}, 0, {1, 1, 1, 1}, {0.5, -0.5}), 1.125);  // 1 + 0.125
  EXPECT_EQ(bits(loss(kX, 2, {}, {})), bits(0.0));
}

TEST(PairMarginLossSlopes, TruncatesGroupAndSlopeColumns) {
  // Pairs (1, 1): d = 0 and m = -t = -1 for t = 1, so each pair writes +1 and -1.
  const std::vector<double> P = {1, 1, 1, 1};
  const Grouped g = grouped(kX, 2, P, {1, 1}, {2.7, 0.5}, 2.9, 3);
  EXPECT_EQ(g.result.stop, Unwritable::none);
  EXPECT_EQ(g.result.loss, 3.0);
  // Row 1's weight in column 2, row 2's in column 1; both slopes in column 2.
  EXPECT_EQ(g.W, (std::vector<double>{0, 1, 1, 0, 0, 0}));
  EXPECT_EQ(g.S, (std::vector<double>{0, 0, -1, -1, 0, 0}));
}

TEST(PairMarginLossSlopes, FlatPairsUseNeitherGroupNorSlopeColumn) {
  // Thresholds -1 give margins 1: flat. Any group index, any slope column, no groups at all.
  const std::vector<double> P = {1, 1, 2, 3};
  for (double c : {-7.0, 0.0, 1e300, 3.0}) {
    const Grouped g = grouped(kX, 2, P, {-1, -30}, {kNaN, -4}, c, 0);
    EXPECT_EQ(g.result.stop, Unwritable::none) << c;
    EXPECT_EQ(bits(g.result.loss), bits(0.0)) << c;
  }
}

TEST(PairMarginLossSlopes, StopsAtThePairThatWouldWriteOutside) {
  // Pair 1 is flat (any group), pair 2 writes, pair 3 would write too.
  const std::vector<double> P = {1, 1, 1, 2, 1, 1};
  const std::vector<double> T = {-1, 0.5, 1};
  struct Case {
    const char* what;
    std::vector<double> G;
    double c;
    Unwritable stop;
    Index pair;
  };
  const Case cases[] = {
      {"group k + 1", {kNaN, 3, 1}, 1, Unwritable::group, 1},
      {"group 0.999 - 1.0 truncates to 0", {9, 0.999, 1}, 1, Unwritable::none, 0},
      {"group 0", {9, 0, 1}, 1, Unwritable::group, 1},
      {"group NaN", {9, kNaN, 1}, 1, Unwritable::group, 1},
      {"group -Inf", {9, -kInf, 1}, 1, Unwritable::group, 1},
      {"third pair's group", {9, 2, 2.5e9}, 1, Unwritable::group, 2},
      {"slope column 0", {9, 1, 1}, 0.9, Unwritable::slope_column, 1},
      {"slope column k + 1", {9, 1, 1}, 3, Unwritable::slope_column, 1},
      {"slope column -1", {9, 1, 1}, -1, Unwritable::slope_column, 1},
      {"huge slope column", {9, 1, 1}, 1e300, Unwritable::slope_column, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Grouped g = grouped(kX, 2, P, T, c.G, c.c, 2);
    EXPECT_EQ(g.result.stop, c.stop);
    if (c.stop == Unwritable::none) {
      continue;
    }
    EXPECT_EQ(g.result.pair, c.pair);
    // Nothing of the stopping pair was added or written.
    EXPECT_EQ(g.result.loss, c.pair == 1 ? 0.0 : 0.125);
    for (Index j = 0; j < 2; ++j) {
      EXPECT_EQ(g.W[static_cast<std::size_t>(c.pair + 3 * j)], 0.0);
      EXPECT_EQ(g.S[static_cast<std::size_t>(c.pair + 3 * j)], 0.0);
    }
  }
  // No group count at all: the first writing pair stops the pass.
  const Grouped none = grouped(kX, 2, P, T, {1, 1, 1}, 1, 0);
  EXPECT_EQ(none.result.stop, Unwritable::group);
  EXPECT_EQ(none.result.pair, 1);
}

// Rows over many binades, with thresholds placed where the running sum crosses its bound,
// on either side of it by one ulp, and where the full margin lies on a region border.
TEST(PairKernels, AgreeAndTheEarlyStopNeverChangesAResult) {
  std::mt19937_64 random(5501);
  std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
  std::uniform_int_distribution<int> exponent(-8, 8);
  std::uniform_int_distribution<int> choice(0, 9);
  const Index N = 6;
  for (int trial = 0; trial < 400; ++trial) {
    const Index M = trial % 19;
    std::vector<double> X(static_cast<std::size_t>(M * N));
    for (double& x : X) {
      x = std::ldexp(mantissa(random), exponent(random));
    }
    if (M > 4 && choice(random) == 0) {
      X[static_cast<std::size_t>(M - 1)] = choice(random) < 5 ? kNaN : kInf;
    }
    const Index K = 24;
    std::vector<double> P(static_cast<std::size_t>(2 * K));
    std::vector<double> T(static_cast<std::size_t>(K));
    std::vector<double> G(static_cast<std::size_t>(K));
    std::uniform_int_distribution<Index> column(1, N);
    std::uniform_int_distribution<Index> group(1, 3);
    for (Index i = 0; i < K; ++i) {
      const Index a = column(random);
      const Index b = column(random);
      P[static_cast<std::size_t>(2 * i)] = static_cast<double>(a);
      P[static_cast<std::size_t>(2 * i + 1)] = static_cast<double>(b);
      G[static_cast<std::size_t>(i)] = static_cast<double>(group(random));
      const double* ca = X.data() + (a - 1) * M;
      const double* cb = X.data() + (b - 1) * M;
      // The running sum after a random number of full groups, and the full distance.
      const Index rows = std::min(M / 4, Index{choice(random) % 4}) * 4;
      const double partial = distance::bounded_sqdistance(ca, cb, rows, kInf);
      const double full = distance::bounded_sqdistance(ca, cb, M, kInf);
      double t = 0.0;
      switch (choice(random)) {
        case 0:
        case 1:
          t = partial - 1.0;  // bound equals the partial sum: no stop there
          break;
        case 2:
          t = std::nextafter(partial - 1.0, -kInf);  // just below: stops
          break;
        case 3:
          t = std::nextafter(partial - 1.0, kInf);
          break;
        case 4:
          t = full;  // m = 0
          break;
        case 5:
          t = full - 1.0;  // m near 1
          break;
        case 6:
          t = std::nextafter(full - 1.0, kInf);
          break;
        case 7:
          t = full - 0.5 * mantissa(random);
          break;
        default:
          t = std::ldexp(mantissa(random), exponent(random));
      }
      T[static_cast<std::size_t>(i)] = t;
    }

    // The reference: every pair's full single-sum distance, never stopped.
    double total = 0.0;
    std::vector<double> W(static_cast<std::size_t>(K * 3), 0.0);
    std::vector<double> S(static_cast<std::size_t>(K * 3), 0.0);
    for (Index i = 0; i < K; ++i) {
      const double* ca = X.data() + (static_cast<Index>(P[2 * i]) - 1) * M;
      const double* cb = X.data() + (static_cast<Index>(P[2 * i + 1]) - 1) * M;
      const double m = distance::bounded_sqdistance(ca, cb, M, kInf) - T[i];
      const hinge::Region r = hinge::region(m);
      if (r != hinge::Region::flat) {
        total = hinge::accumulate(total, hinge::loss_term(r, m));
        W[i + (static_cast<Index>(G[i]) - 1) * K] = hinge::weight(r, m);
        S[i + K] = hinge::slope(r, m);
      }
    }

    const Grouped g = grouped(X, M, P, T, G, 2, 3);
    ASSERT_EQ(g.result.stop, Unwritable::none);
    ASSERT_EQ(bits(loss(X, M, P, T)), bits(g.result.loss)) << "trial " << trial;
    ASSERT_EQ(bits(g.result.loss), bits(total)) << "trial " << trial;
    ASSERT_EQ(bits(g.W), bits(W)) << "trial " << trial;
    ASSERT_EQ(bits(g.S), bits(S)) << "trial " << trial;
  }
}

}  // namespace
