// The core of metric_triplet_update, linked against a BLAS of the build's integer width. The
// same tests run for each width: the instantiation's name says which.
#include "update/metric_triplet_update.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "tests/support/bits.h"
#include "tests/update/reference.h"

namespace {

using testing_bits::bits;

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// The inputs of one pass, held as vectors.
struct Inputs {
  std::size_t d;
  std::vector<double> X;
  std::vector<double> triplets;
  std::vector<double> metric;
  std::vector<double> perturbation;
  std::vector<double> visits;
  std::int32_t t0 = 0;
  double lambda = 1.0;
};

std::vector<double> run(const Inputs& in) {
  const frame::Index d = static_cast<frame::Index>(in.d);
  std::vector<double> work(static_cast<std::size_t>(update::workspace_size(d)), 0.0);
  std::vector<double> result(in.d * in.d, -7.0);
  const update::Pass pass{in.X.data(),        d,
                          in.triplets.data(), static_cast<frame::Index>(in.visits.size()),
                          in.metric.data(),   in.perturbation.data(),
                          in.visits.data(),   in.t0,
                          in.lambda};
  update::metric_triplet_update(pass, work.data(), result.data());
  return result;
}

update_reference::Outcome reference(const Inputs& in) {
  return update_reference::metric_triplet_update(in.X, in.d, in.triplets, in.metric,
                                                 in.perturbation, in.visits, in.t0, in.lambda);
}

std::vector<double> symmetrised(const std::vector<double>& W, std::size_t d) {
  std::vector<double> out(d * d);
  for (std::size_t c = 0; c < d; ++c) {
    for (std::size_t r = 0; r < d; ++r) {
      out[r + c * d] = r >= c ? W[r + c * d] : W[c + r * d];
    }
  }
  return out;
}

::testing::AssertionResult exactly_symmetric(const std::vector<double>& W, std::size_t d) {
  for (std::size_t c = 0; c < d; ++c) {
    for (std::size_t r = 0; r < c; ++r) {
      if (bits(W[r + c * d]) != bits(W[c + r * d])) {
        return ::testing::AssertionFailure()
               << "element (" << r << ", " << c << ") is " << W[r + c * d] << ", (" << c << ", "
               << r << ") is " << W[c + r * d];
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// Random real data: d x n points, T visits of a few triplets, a positive definite metric.
Inputs random_pass(std::mt19937_64& random, std::size_t d, std::size_t n, std::size_t triplets,
                   std::size_t T) {
  std::normal_distribution<double> normal(0.0, 1.0);
  std::uniform_int_distribution<int> point(1, static_cast<int>(n));
  std::uniform_int_distribution<int> triplet(1, static_cast<int>(triplets));
  Inputs in{d, {}, {}, {}, {}, {}, 3, 0.05};
  for (std::size_t e = 0; e < d * n; ++e) {
    in.X.push_back(normal(random));
  }
  for (std::size_t e = 0; e < 3 * triplets; ++e) {
    in.triplets.push_back(point(random));
  }
  for (std::size_t c = 0; c < d; ++c) {
    for (std::size_t r = 0; r < d; ++r) {
      in.metric.push_back((r == c ? 1.0 : 0.0) + 0.1 * normal(random));
    }
  }
  for (std::size_t e = 0; e < d * triplets; ++e) {
    in.perturbation.push_back(0.1 * normal(random));
  }
  for (std::size_t t = 0; t < T; ++t) {
    in.visits.push_back(triplet(random));
  }
  return in;
}

class MetricTripletUpdateCore : public ::testing::TestWithParam<int> {};

TEST_P(MetricTripletUpdateCore, PassesIntegersOfTheBuildsWidthToAMatchingBlas) {
  EXPECT_EQ(update::blas_integer_bits(), GetParam());
  EXPECT_EQ(update::blas_integer_max(), GetParam() == 64
                                            ? std::numeric_limits<std::int64_t>::max()
                                            : std::numeric_limits<std::int32_t>::max());
  EXPECT_TRUE(update::blas_integer_width_matches());
}

TEST_P(MetricTripletUpdateCore, NoStepsReturnTheSymmetrisedLowerTriangle) {
  // The upper triangle holds what the lower does not; one value past d * d is never read.
  Inputs in{3, {1, 2, 3}, {}, {1, 2, 3, kNaN, 5, 6, -kInf, 8, -0.0, 99}, {}, {}};
  EXPECT_EQ(bits(run(in)), bits(std::vector<double>{1, 2, 3, 2, 5, 6, 3, 6, -0.0}));
  in = Inputs{0, {}, {}, {}, {}, {}};
  EXPECT_TRUE(run(in).empty());
}

TEST_P(MetricTripletUpdateCore, UpperTriangleHasNoInfluence) {
  std::mt19937_64 random(5101);
  Inputs in = random_pass(random, 6, 10, 5, 30);
  const std::vector<double> expected = run(in);
  for (double upper : {kNaN, kInf, 1e300, 0.0}) {
    for (std::size_t c = 0; c < in.d; ++c) {
      for (std::size_t r = 0; r < c; ++r) {
        in.metric[r + c * in.d] = upper;
      }
    }
    const std::vector<double> result = run(in);
    EXPECT_EQ(bits(result), bits(expected)) << "upper triangle " << upper;
    EXPECT_TRUE(exactly_symmetric(result, in.d));
  }
}

TEST_P(MetricTripletUpdateCore, SatisfiedTripletsLeaveTheMetricAsItIs) {
  // The far points lie far beyond the near points plus the margin: no step shrinks or moves W.
  Inputs in{2,
            {0, 0, 1, 0, 10, 0, 0, 12},
            {1, 2, 3, 1, 2, 4, 2, 1, 4},
            {1.5, 0.25, 7, 2},
            {0.5, 0, 0, -0.5, 0.25, 0.25},
            {1, 2, 3, 2, 1},
            3,
            0.5};
  ASSERT_EQ(reference(in).updates, 0);
  EXPECT_EQ(bits(run(in)), bits(symmetrised(in.metric, in.d)));
}

TEST_P(MetricTripletUpdateCore, TheStepIsTakenWhenTheNearSideReachesTheFarSide) {
  // lambda = 1 and t0 = 0: the one step has s = 1, eta = 1, so an updating step gives W = -G.
  struct Case {
    const char* what;
    Inputs in;
    bool updates;
    bool exact;  // every sum is exact, so the result is the reference's to the bit
  };
  const Case cases[] = {
      // d = 1, x_i = v = 0: N = 1, F = 4 x_k^2.
      {"N > F", {1, {0, 0.25}, {1, 1, 2}, {4}, {0}, {1}}, true, true},
      {"N = F", {1, {0, 0.5}, {1, 1, 2}, {4}, {0}, {1}}, true, true},
      {"N < F", {1, {0, 1}, {1, 1, 2}, {4}, {0}, {1}}, false, true},
      // d = 2, W = I: x_i = (1, 0), v = (1, 0) + (0, 1), x_k = (0, 1): N = 1 + 1 = F = 2.
      {"N = F, d = 2", {2, {1, 0, 0, 1}, {1, 1, 2}, {1, 0, 5, 1}, {0, 1}, {1}}, true, true},
      {"N < F, d = 2", {2, {1, 0, 0, 2}, {1, 1, 2}, {1, 0, 5, 1}, {0, 1}, {1}}, false, true},
      // d = 1, W = 1: every product is one rounding, and only the grouping of the sums decides.
      // N = 225 >= F = 224; F grouped as a_ii + (a_kk - 2 a_ik) would round to 228.
      {"far side grouped as written",
       {1, {174605634, 174605619, 174605649}, {1, 2, 3}, {1}, {0}, {1}},
       true,
       false},
      // N = 49 >= F = 48; N grouped as (a_ii + (a_vv - 2 a_iv)) + 1 would round to 45.
      {"near side grouped as written",
       {1, {150422246, 150422253, 150422239}, {1, 2, 3}, {1}, {0}, {1}},
       true,
       false},
  };
  for (const Case& c : cases) {
    const update_reference::Outcome expected = reference(c.in);
    ASSERT_EQ(expected.updates, c.updates ? 1 : 0) << c.what;
    const std::vector<double> result = run(c.in);
    if (c.exact) {
      EXPECT_EQ(bits(result), bits(expected.result)) << c.what;
    }
    EXPECT_EQ(result == symmetrised(c.in.metric, c.in.d), !c.updates) << c.what;
  }
}

TEST_P(MetricTripletUpdateCore, NaNOnEitherSideLeavesTheMetricUnchanged) {
  // Triplet 1 is clean and updates. Triplet 2 carries a NaN into N, F or both: a pass visiting
  // it leaves W as it was, and a pass visiting 2 and then 1 equals a pass visiting 1 alone one
  // step later. Columns of X: anchor, near, far, and a far point and an anchor made bad.
  Inputs clean{2,
               {1, 0, 0, 0, 0.5, 0.5, 0, 0, 0, 0},
               {1, 2, 3, 1, 2, 3},
               {2, 0.5, 9, 1},
               {0, 0, 0, 0},
               {1},
               4,
               0.25};
  ASSERT_EQ(reference(clean).updates, 1);
  Inputs later = clean;
  later.t0 = 5;
  const std::vector<double> expected = run(later);
  struct Case {
    const char* what;
    std::vector<double> triplet;  // triplet 2
    std::vector<double> bad;      // columns 4 and 5 of X, then column 2 of the perturbation
  };
  const Case cases[] = {
      {"NaN in the perturbation reaches N", {1, 2, 3}, {0, 0, 0, 0, kNaN, 0}},
      {"NaN in the far point reaches F", {1, 2, 4}, {kNaN, 0, 0, 0, 0, 0}},
      {"Inf in the far point gives F = Inf - Inf", {1, 2, 4}, {kInf, 0, 0, 0, 0, 0}},
      {"NaN in the anchor reaches N and F", {5, 2, 3}, {0, 0, 0, kNaN, 0, 0}},
  };
  for (const Case& c : cases) {
    Inputs bad = clean;
    std::copy(c.triplet.begin(), c.triplet.end(), bad.triplets.begin() + 3);
    std::copy(c.bad.begin(), c.bad.begin() + 4, bad.X.begin() + 6);
    std::copy(c.bad.begin() + 4, c.bad.end(), bad.perturbation.begin() + 2);
    bad.visits = {2};
    EXPECT_EQ(bits(run(bad)), bits(symmetrised(bad.metric, bad.d))) << c.what;
    bad.visits = {2, 1};
    EXPECT_EQ(bits(run(bad)), bits(expected)) << c.what;
  }
}

TEST_P(MetricTripletUpdateCore, ATripletVisitedTwiceSeesTheMetricOfTheFirstVisit) {
  // lambda = 1/4, t0 = 0: eta = 4 then 2, so every value stays a short dyadic fraction and the
  // result is exact in any summation order. Both visits update, with the same perturbation.
  Inputs in{
      2,   {1, 0, 0, 0, 0, 0.5, 3, 3}, {4, 4, 4, 1, 2, 3}, {1, 0, 0, 1}, {9, 9, 0, 0.25}, {2, 2}, 0,
      0.25};
  const update_reference::Outcome expected = reference(in);
  ASSERT_EQ(expected.updates, 2);
  const std::vector<double> twice = run(in);
  EXPECT_EQ(bits(twice), bits(expected.result));
  in.visits = {2};
  EXPECT_NE(twice, run(in));
}

TEST_P(MetricTripletUpdateCore, MatchesAPlainReferenceOnRealData) {
  std::mt19937_64 random(5102);
  for (std::size_t d : {1, 2, 5, 9}) {
    const Inputs in = random_pass(random, d, 12, 8, 60);
    const update_reference::Outcome expected = reference(in);
    EXPECT_GT(expected.updates, 0) << "d = " << d;
    EXPECT_LT(expected.updates, 60) << "d = " << d;
    const std::vector<double> result = run(in);
    EXPECT_TRUE(exactly_symmetric(result, d));
    double scale = 0.0;
    for (double x : expected.result) {
      scale = std::max(scale, std::fabs(x));
    }
    for (std::size_t e = 0; e < result.size(); ++e) {
      EXPECT_NEAR(result[e], expected.result[e], 1e-12 * scale) << "d = " << d << ", element " << e;
    }
  }
}

TEST_P(MetricTripletUpdateCore, AZeroRateProductLeavesNonFiniteValues) {
  // An updating step with lambda * s = 0: eta is infinite, and so is or becomes every element.
  const Inputs base{2, {0, 0, 1, 1}, {1, 2, 1}, {1, 0.5, 0, 1}, {0, 0}, {1}, 0, 1.0};
  ASSERT_EQ(reference(base).updates, 1);
  Inputs zero_lambda = base;
  zero_lambda.lambda = 0.0;
  Inputs zero_step = base;
  zero_step.t0 = -1;
  for (const Inputs& in : {zero_lambda, zero_step}) {
    for (double x : run(in)) {
      EXPECT_FALSE(std::isfinite(x)) << "lambda " << in.lambda << ", t0 " << in.t0;
    }
  }
}

#define KERNELS_INSTANTIATE_FOR_WIDTH(prefix, bits) \
  INSTANTIATE_TEST_SUITE_P(prefix, MetricTripletUpdateCore, ::testing::Values(bits))
KERNELS_INSTANTIATE_FOR_WIDTH(KERNELS_BLAS_VARIANT, KERNELS_BLAS_BITS);

}  // namespace
