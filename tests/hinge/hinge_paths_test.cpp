// Every code path of the five hinge cores gives the reference path's bits: totals that expose
// the order of additions, margins on and beside every region border, weights and slopes that
// must stay untouched where a margin is flat, every tail of the vector forms, the borders of
// the pair kernels' blocks, and a pass that stops at a pair that would write outside.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "hinge/margin_loss.h"
#include "hinge/margin_loss_slopes.h"
#include "hinge/margin_loss_split.h"
#include "hinge/pair_margin_loss.h"
#include "hinge/pair_margin_loss_slopes.h"
#include "tests/support/bits.h"
#include "tests/support/pair_inputs.h"
#include "tests/support/pair_thresholds.h"

namespace {

using frame::Index;
using frame::Path;
using testing_bits::bits;
using namespace pair_inputs;

constexpr double k2p53 = 9007199254740992.0;  // 2^53

double margin(std::mt19937_64& random) {
  const double tiny = std::numeric_limits<double>::denorm_min();
  const double specials[] = {0.0,  -0.0, 1.0,    1.0 - 0x1p-53, tiny,         -tiny,
                             0.5,  kInf, -kInf,  nan_value(),   0x1p-1070,    -0.5,
                             -1.0, 2.0,  -k2p53, 0x1p-30,       1.0 + 0x1p-52};
  std::uniform_int_distribution<int> kind(0, 7);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::uniform_int_distribution<std::size_t> special(0, std::size(specials) - 1);
  std::uniform_int_distribution<int> exponent(-60, 60);
  switch (kind(random)) {
    case 0:
    case 1:
      return specials[special(random)];
    case 2:
    case 3:
      return -std::ldexp(unit(random), exponent(random));  // linear, over many binades
    case 4:
      return 1.0 + 2.0 * unit(random);  // flat
    default:
      return unit(random);  // quadratic
  }
}

// Weights and slopes that a kernel finds before it adds: not all zero, so that an element
// written where it must not be, even with +0.0, shows.
std::vector<double> prefilled(std::mt19937_64& random, std::size_t count) {
  std::vector<double> v(count);
  for (double& x : v) {
    x = value(random, false);
  }
  return v;
}

struct MarginOutputs {
  double loss;
  double split_loss;
  double slopes_loss;
  std::vector<double> split_weights;
  std::vector<double> split_slopes;
  std::vector<double> weights;
};

MarginOutputs margin_kernels(Path path, const std::vector<double>& margins,
                             const std::vector<double>& start) {
  const auto n = static_cast<Index>(margins.size());
  MarginOutputs o{0.0, 0.0, 0.0, start, start, start};
  o.loss = hinge::margin_loss(path, margins.data(), n);
  o.split_loss = hinge::margin_loss_split(path, margins.data(), n, o.split_weights.data(),
                                          o.split_slopes.data());
  o.slopes_loss = hinge::margin_loss_weights(path, margins.data(), n, o.weights.data());
  return o;
}

TEST(MarginKernelPaths, EveryPathGivesTheReferenceBits) {
  std::mt19937_64 random(9301);
  std::vector<Index> counts;
  for (Index n = 0; n <= 19; ++n) {
    counts.push_back(n);
  }
  counts.push_back(1001);
  for (Index n : counts) {
    for (int trial = 0; trial < 20; ++trial) {
      std::vector<double> margins(static_cast<std::size_t>(n));
      for (double& m : margins) {
        m = margin(random);
      }
      const std::vector<double> start = prefilled(random, margins.size());
      const MarginOutputs expected = margin_kernels(Path::reference, margins, start);
      for (Path path : runnable_paths()) {
        SCOPED_TRACE(::testing::Message() << frame::path_name(path) << ", " << n << " margins");
        const MarginOutputs o = margin_kernels(path, margins, start);
        ASSERT_EQ(bits(o.loss), bits(expected.loss));
        ASSERT_EQ(bits(o.split_loss), bits(expected.split_loss));
        ASSERT_EQ(bits(o.slopes_loss), bits(expected.slopes_loss));
        ASSERT_EQ(bits(o.split_weights), bits(expected.split_weights));
        ASSERT_EQ(bits(o.split_slopes), bits(expected.split_slopes));
        ASSERT_EQ(bits(o.weights), bits(expected.weights));
      }
    }
  }
}

struct PairProblem {
  Index M;
  Index N;
  std::vector<double> X;
  std::vector<double> P;
  std::vector<double> T;
  std::vector<double> G;
  Index K() const { return static_cast<Index>(T.size()); }
};

// Group indices in 1..k, some with a fractional part, and with `unwritable` a few outside it
// in the second half of the pairs (where they stop a pass at the first pair that is not
// flat).
PairProblem pair_problem(std::mt19937_64& random, Index M, Index K, Index k, bool unwritable) {
  const Index N = 9;
  PairProblem p{M, N, data_matrix(random, M, N, true), pairs(random, K, N), {}, {}};
  p.T = thresholds(random, p.X, M, p.P);
  std::uniform_int_distribution<Index> group(1, k > 0 ? k : 1);
  std::uniform_int_distribution<int> kind(0, 49);
  const double outside[] = {0.0, static_cast<double>(k + 1), nan_value(), -kInf};
  for (Index i = 0; i < K; ++i) {
    const int c = kind(random);
    p.G.push_back(unwritable && 2 * i >= K && c < 2
                      ? outside[static_cast<std::size_t>(kind(random)) % 4]
                  : c < 10 ? static_cast<double>(group(random)) + 0.75
                           : static_cast<double>(group(random)));
  }
  return p;
}

struct GroupedOutputs {
  hinge::GroupedLoss result;
  std::vector<double> W;
  std::vector<double> S;
};

GroupedOutputs grouped(Path path, const PairProblem& p, double c, Index k) {
  const auto size = static_cast<std::size_t>(p.K() * k);
  GroupedOutputs o{{}, std::vector<double>(size, 0.0), std::vector<double>(size, 0.0)};
  o.result = hinge::pair_margin_loss_slopes(path, p.X.data(), p.M, p.N, p.P.data(), p.K(),
                                            p.T.data(), p.G.data(), c, k, o.W.data(), o.S.data());
  return o;
}

TEST(PairHingePaths, EveryPathGivesTheReferenceBits) {
  std::mt19937_64 random(9302);
  // Pair counts through the vector forms' tails and across the borders of their blocks.
  const Index kPairCounts[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 31, 127, 128, 129, 300};
  const Index k = 3;
  Index stops = 0;       // passes that stopped
  Index late_stops = 0;  // of them, after the first block of the fast forms
  for (Index M : {0, 1, 3, 4, 5, 8, 11, 16, 19, 50}) {
    for (Index K : kPairCounts) {
      for (int variant = 0; variant < 3; ++variant) {
        // 0: every pair writable; 1: group indices outside 1..k; 2: the slope column outside.
        const PairProblem p = pair_problem(random, M, K, k, variant == 1);
        const double c = variant == 2 ? 4.0 : 2.5;
        const double loss =
            hinge::pair_margin_loss(Path::reference, p.X.data(), M, p.N, p.P.data(), K, p.T.data());
        const GroupedOutputs expected = grouped(Path::reference, p, c, k);
        if (expected.result.stop != hinge::Unwritable::none) {
          ++stops;
          late_stops += expected.result.pair >= hinge::kMarginBlock ? 1 : 0;
        }
        for (Path path : runnable_paths()) {
          SCOPED_TRACE(::testing::Message() << frame::path_name(path) << ", M = " << M
                                            << ", K = " << K << ", variant " << variant);
          ASSERT_EQ(
              bits(hinge::pair_margin_loss(path, p.X.data(), M, p.N, p.P.data(), K, p.T.data())),
              bits(loss));
          const GroupedOutputs o = grouped(path, p, c, k);
          ASSERT_EQ(o.result.stop, expected.result.stop);
          ASSERT_EQ(o.result.pair, expected.result.pair);
          ASSERT_EQ(bits(o.result.loss), bits(expected.result.loss));
          ASSERT_EQ(bits(o.W), bits(expected.W));
          ASSERT_EQ(bits(o.S), bits(expected.S));
        }
      }
    }
  }
  EXPECT_GT(stops, 0);
  EXPECT_GT(late_stops, 0);
}

}  // namespace
