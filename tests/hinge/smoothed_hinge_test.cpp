// The smoothed hinge rule and the three kernels that apply it to given margins.
#include "hinge/smoothed_hinge.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "hinge/margin_loss.h"
#include "hinge/margin_loss_slopes.h"
#include "hinge/margin_loss_split.h"
#include "tests/support/bits.h"

namespace {

using hinge::Region;
using testing_bits::bits;

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
// The smallest step away from zero, used to test both sides of the border at m = 0.
const double kTiny = std::numeric_limits<double>::denorm_min();
// From here on neighbouring doubles are 2 apart, so adding 1 is a tie that rounds back to the even
// value 2^53.
constexpr double k2p53 = 9007199254740992.0;  // 2^53

// The three margin kernels on the same margins.
struct MarginResults {
  // The three losses are kept apart so that tests can compare each kernel's bits with the expected
  // total.
  double loss;         // margin_loss
  double split_loss;   // margin_loss_split
  double slopes_loss;  // margin_loss_slopes
  std::vector<double> split_weights;
  std::vector<double> split_slopes;
  std::vector<double> weights;  // margin_loss_slopes
};

// Runs the kernels one after another on the same margins, each with its own output arrays, so no
// kernel can hide what another failed to write.
MarginResults run_all(const std::vector<double>& margins) {
  const auto n = static_cast<frame::Index>(margins.size());
  MarginResults r;
  // The arrays must start at +0.0 because the kernels write nothing for a flat margin. The zeros
  // that tests find there are these.
  r.split_weights.assign(margins.size(), 0.0);
  r.split_slopes.assign(margins.size(), 0.0);
  r.weights.assign(margins.size(), 0.0);
  const frame::Path path = frame::Path::reference;
  r.loss = hinge::margin_loss(path, margins.data(), n);
  r.split_loss = hinge::margin_loss_split(path, margins.data(), n, r.split_weights.data(),
                                          r.split_slopes.data());
  r.slopes_loss = hinge::margin_loss_weights(path, margins.data(), n, r.weights.data());
  return r;
}

TEST(SmoothedHinge, RegionsAndValuesAtTheBorders) {
  struct Case {
    const char* what;
    double m;
    Region region;
    double term, slope, weight;  // used outside the flat region only
  };
  // Zero of either sign belongs to the linear region and 1 to the flat one. At -kTiny the term 0.5
  // - m rounds to 0.5, so both sides of zero give the same values. At 1 - 2^-53, u is exactly
  // 2^-53 and the term is 2^-53 * 2^-54 = 2^-107. NaN fails both m <= 0 and m < 1, which leaves it
  // flat.
  const Case cases[] = {
      {"0", 0.0, Region::linear, 0.5, -1.0, 1.0},
      {"-0", -0.0, Region::linear, 0.5, -1.0, 1.0},
      {"-2", -2.0, Region::linear, 2.5, -1.0, 1.0},
      {"smallest negative subnormal", -kTiny, Region::linear, 0.5, -1.0, 1.0},
      {"-Inf", -kInf, Region::linear, kInf, -1.0, 1.0},
      {"smallest subnormal: u rounds to 1", kTiny, Region::quadratic, 0.5, -1.0, 1.0},
      {"0.5", 0.5, Region::quadratic, 0.125, -0.5, 0.5},
      {"1 - 2^-53", 1.0 - 0x1p-53, Region::quadratic, 0x1p-107, -0x1p-53, 0x1p-53},
      {"1", 1.0, Region::flat, 0, 0, 0},
      {"2", 2.0, Region::flat, 0, 0, 0},
      {"+Inf", kInf, Region::flat, 0, 0, 0},
      {"NaN", kNaN, Region::flat, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Region r = hinge::region(c.m);
    ASSERT_EQ(r, c.region);
    // Term, slope and weight are asked for only outside the flat region, where the table's zeros
    // are placeholders.
    if (r != Region::flat) {
      EXPECT_EQ(bits(hinge::loss_term(r, c.m)), bits(c.term));
      EXPECT_EQ(bits(hinge::slope(r, c.m)), bits(c.slope));
      EXPECT_EQ(bits(hinge::weight(r, c.m)), bits(c.weight));
    }
    // Each kernel writes exactly these values, and nothing for a flat margin.
    const MarginResults k = run_all({c.m});
    // For a flat margin the loss must be +0.0 and the arrays must keep their initial zeros.
    const double term = r == Region::flat ? 0.0 : c.term;
    const double weight = r == Region::flat ? 0.0 : c.weight;
    const double slope = r == Region::flat ? 0.0 : c.slope;
    EXPECT_EQ(bits(k.loss), bits(term));
    EXPECT_EQ(bits(k.split_loss), bits(term));
    EXPECT_EQ(bits(k.slopes_loss), bits(term));
    EXPECT_EQ(bits(k.split_weights[0]), bits(weight));
    EXPECT_EQ(bits(k.weights[0]), bits(weight));
    EXPECT_EQ(bits(k.split_slopes[0]), bits(slope));
  }
}

TEST(SmoothedHinge, TheQuadraticTermIsNeverExpanded) {
  // For these margins 0.5 - m + 0.5 * m * m rounds to other doubles than u * (u * 0.5).
  EXPECT_EQ(bits(hinge::loss_term(Region::quadratic, 0.3)), bits(0x1.f5c28f5c28f5bp-3));
  // Here u = 1 - 0.9 is exact, while the expanded form cancels 0.5 - 0.9 against 0.405 and carries
  // rounding errors into a result near 0.005.
  EXPECT_EQ(bits(hinge::loss_term(Region::quadratic, 0.9)), bits(0x1.47ae147ae1478p-8));
}

TEST(MarginKernels, TheWorkedExample) {
  // One margin per region plus NaN: -1 costs 0.5 + 1 = 1.5, 0.25 costs 0.75 * 0.375 = 0.28125, and
  // the other two cost nothing.
  const MarginResults k = run_all({-1.0, 0.25, 2.0, kNaN});
  EXPECT_EQ(k.loss, 1.78125);  // 1.5 + 0.28125
  EXPECT_EQ(k.split_loss, 1.78125);
  EXPECT_EQ(k.slopes_loss, 1.78125);
  const std::vector<double> weights = {1.0, 0.75, 0.0, 0.0};
  const std::vector<double> slopes = {-1.0, -0.75, 0.0, 0.0};
  EXPECT_EQ(bits(k.split_weights), bits(weights));
  EXPECT_EQ(bits(k.weights), bits(weights));
  EXPECT_EQ(bits(k.split_slopes), bits(slopes)) << "flat slopes stay +0.0";

  // With no margins the pointers may be null and the length is 0, so the total must remain +0.0.
  const MarginResults none = run_all({});
  EXPECT_EQ(bits(none.loss), bits(0.0));
  EXPECT_EQ(bits(none.split_loss), bits(0.0));
  EXPECT_EQ(bits(none.slopes_loss), bits(0.0));
}

TEST(MarginKernels, TheTotalIsTheLeftToRightSumInVisitingOrder) {
  // Terms 1, 1, 2^53: in this order the ones add up to 2 first and survive; the reverse
  // order rounds each 1 away on 2^53.
  const std::vector<double> small_first = {-0.5, -0.5, -k2p53};
  // Starting at 2^53, each added 1 is a tie that rounds back, so the total stays 2^53.
  const std::vector<double> large_first = {-k2p53, -0.5, -0.5};
  // Terms 2^53, 1, 1, 1: pairing (2^53 + 1) + (1 + 1) would give 2^53 + 2.
  const std::vector<double> four = {-k2p53, -0.5, -0.5, -0.5};
  // The margins are held by reference, so the vectors above must outlive this table.
  const struct {
    const std::vector<double>& margins;
    double total;
  } cases[] = {{small_first, k2p53 + 2}, {large_first, k2p53}, {four, k2p53}};
  for (const auto& c : cases) {
    const MarginResults k = run_all(c.margins);
    EXPECT_EQ(bits(k.loss), bits(c.total));
    EXPECT_EQ(bits(k.split_loss), bits(c.total));
    EXPECT_EQ(bits(k.slopes_loss), bits(c.total));
  }
  // Once -Inf has made the total +Inf it stays there.
  EXPECT_EQ(run_all({0.5, -kInf, 0.25, kNaN, -3.0}).loss, kInf);
}

TEST(MarginKernels, AgreeWithOneAnotherAndWithAPlainSumOnAdversarialMargins) {
  // The fixed seed makes a failing trial number reproducible.
  std::mt19937_64 random(3101);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::uniform_int_distribution<int> kind(0, 7);
  std::uniform_int_distribution<int> exponent(-60, 60);
  // The index is drawn from 0 to 7, so this list must keep eight entries unless that range changes
  // with it.
  const double specials[] = {0.0, -0.0, 1.0, 1.0 - 0x1p-53, kTiny, -kTiny, kNaN, kInf};
  for (int trial = 0; trial < 500; ++trial) {
    // Lengths run from 0 to 36, so empty input and lengths that are no multiple of a small block
    // size are covered.
    std::vector<double> margins(static_cast<std::size_t>(trial % 37));
    for (double& m : margins) {
      switch (kind(random)) {
        case 0:
          m = specials[static_cast<std::size_t>(kind(random))];
          break;
        case 1:
        case 2:
          m = -std::ldexp(unit(random), exponent(random));  // linear, spread over binades
          break;
        default:
          // Values below 1.25 are flat from 1 on, about one in five.
          m = unit(random) * 1.25;  // mostly quadratic, some flat
      }
    }
    // The rule spelled out, summed left to right.
    double total = 0.0;
    std::vector<double> weights(margins.size(), 0.0);
    for (std::size_t i = 0; i < margins.size(); ++i) {
      const double m = margins[i];
      if (m <= 0.0) {
        // Addition is commutative in floating point, so writing the term first changes nothing.
        // Only the order of the margins affects the rounding.
        total = (0.5 - m) + total;
        weights[i] = 1.0;
      } else if (m < 1.0) {
        const double u = 1.0 - m;
        // Uses the same grouping u * (u * 0.5) as the kernels. Another grouping or the expanded
        // polynomial could differ in the last bit and fail the comparison.
        total = u * (u * 0.5) + total;
        weights[i] = u;
      }
    }
    const MarginResults k = run_all(margins);
    ASSERT_EQ(bits(k.loss), bits(total)) << "trial " << trial;
    ASSERT_EQ(bits(k.split_loss), bits(total)) << "trial " << trial;
    ASSERT_EQ(bits(k.slopes_loss), bits(total)) << "trial " << trial;
    ASSERT_EQ(bits(k.split_weights), bits(weights)) << "trial " << trial;
    ASSERT_EQ(bits(k.weights), bits(weights)) << "trial " << trial;
    // A weight of 0 occurs only for a flat margin, since u is at least 2^-53 below 1. Negating it
    // would give -0.0, so that case expects +0.0 explicitly.
    for (std::size_t i = 0; i < margins.size(); ++i) {
      // The slope is the exact negation of the weight; a flat margin leaves both +0.0.
      ASSERT_EQ(bits(k.split_slopes[i]), bits(weights[i] == 0.0 ? 0.0 : -weights[i]))
          << "trial " << trial << ", margin " << margins[i];
    }
  }
}

}  // namespace
