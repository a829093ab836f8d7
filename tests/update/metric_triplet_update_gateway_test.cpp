// metric_triplet_update through the test host, in the build of one BLAS integer width (the
// instantiation's name says which): the frame, the checks the kernel adds, the step offset's
// conversion, and results against the plain reference.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "tests/support/bits.h"
#include "tests/support/gateway_testing.h"
#include "tests/update/reference.h"

namespace {

using namespace gateway_testing;
using test_host::doubles;
using testing_bits::bits;

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

const char kCountMessage[] =
    "Exactly seven input arguments required: data matrix, triplet array, initial metric, "
    "perturbation matrix, visit order, step offset, regularisation weight.";

// The inputs of one call as host arrays, from vectors so that the reference sees the same data.
// The triplet array has one column per three values, the perturbation one per d values.
struct Problem {
  std::size_t d = 2;
  // Columns (1, 0), (0, 0), (0, 0.5), (3, 3).
  std::vector<double> X = {1, 0, 0, 0, 0, 0.5, 3, 3};
  std::vector<double> triplets = {1, 2, 3, 1, 2, 4, 2, 2, 4};
  std::vector<double> metric = {1, 0, 5, 1};
  std::vector<double> perturbation = {0, 0.25, 0, 0, 1, 0};
  // Triplet 3 is satisfied, so its step at s = 0 changes nothing; the two steps after it
  // update with rates 4 and 2.
  std::vector<double> visits = {3, 1, 2};
  double t0 = -1;
  double lambda = 0.25;

  update_reference::Outcome reference() const {
    return update_reference::metric_triplet_update(X, d, triplets, metric, perturbation, visits,
                                                   static_cast<std::int32_t>(t0), lambda);
  }
};

struct Arrays {
  Array X, triplets, metric, perturbation, visits, t0, lambda;
  explicit Arrays(const Problem& p)
      : X(doubles(p.d, p.X.size() / p.d, p.X)),
        triplets(doubles(3, p.triplets.size() / 3, p.triplets)),
        metric(doubles(p.d, p.d, p.metric)),
        perturbation(doubles(p.d, p.perturbation.size() / p.d, p.perturbation)),
        visits(doubles(1, p.visits.size(), p.visits)),
        t0(test_host::scalar(p.t0)),
        lambda(test_host::scalar(p.lambda)) {}
  Inputs inputs() const {
    return {X.get(),      triplets.get(), metric.get(), perturbation.get(),
            visits.get(), t0.get(),       lambda.get()};
  }
};

class MetricTripletUpdateGateway : public ::testing::TestWithParam<int> {
 protected:
  std::unique_ptr<Deliverable> kernel =
      std::make_unique<Deliverable>(KERNELS_VARIANT_DIR, "metric_triplet_update");

  // The result of a successful call, or an empty vector after a failed assertion.
  std::vector<double> result_of(const Inputs& inputs) const {
    const CallResult result = kernel->call(1, inputs);
    EXPECT_TRUE(succeeded(result));
    if (!result.ok) {
      return {};
    }
    return test_host::values(result.outputs[0].get());
  }

  ::testing::AssertionResult rejects(const Inputs& inputs, const std::string& reason) const {
    return failed_with(kernel->call(1, inputs), "metric_triplet_update:" + reason);
  }
};

TEST_P(MetricTripletUpdateGateway, Frame) {
  const Problem p;
  const Arrays a(p);
  expect_frame(*kernel, {"metric_triplet_update", kCountMessage, 1}, a.inputs());
}

TEST_P(MetricTripletUpdateGateway, ReturnsTheUpdatedMetricExactlyOnDyadicData) {
  // On these short dyadic values every BLAS sum is exact.
  const Problem p;
  const Arrays a(p);
  const update_reference::Outcome expected = p.reference();
  ASSERT_EQ(expected.updates, 2);
  const CallResult result = kernel->call(1, a.inputs());
  ASSERT_TRUE(succeeded(result));
  const mxArray* W = result.outputs[0].get();
  EXPECT_EQ(test_host::class_of(W), mxDOUBLE_CLASS);
  EXPECT_FALSE(test_host::is_complex(W));
  EXPECT_EQ(test_host::rows(W), 2u);
  EXPECT_EQ(test_host::cols(W), 2u);
  EXPECT_EQ(bits(test_host::values(W)), bits(expected.result));
}

TEST_P(MetricTripletUpdateGateway, MatchesThePlainReferenceOnAPass) {
  Problem p;
  p.triplets.insert(p.triplets.end(), {1, 2, 3, 1, 2, 4, 1, 3, 4, 4, 2, 1});
  p.perturbation.insert(p.perturbation.end(), {0.1, -0.2, 0.3, 0.7, -0.4, 0, 0.2, 0.2});
  p.visits = {1, 2, 4, 5, 2, 6, 7};
  p.t0 = 3;
  p.lambda = 0.3;
  const Arrays a(p);
  const update_reference::Outcome expected = p.reference();
  ASSERT_GT(expected.updates, 1);
  const std::vector<double> result = result_of(a.inputs());
  ASSERT_EQ(result.size(), 4u);
  EXPECT_EQ(bits(result[1]), bits(result[2])) << "exactly symmetric";
  for (std::size_t e = 0; e < 4; ++e) {
    EXPECT_NEAR(result[e], expected.result[e], 1e-13 * std::fabs(expected.result[e]));
  }
}

TEST_P(MetricTripletUpdateGateway, NoTripletsReturnTheSymmetrisedInitialMetric) {
  // Without steps nothing about d, the visits or BLAS matters.
  Problem p;
  p.triplets.clear();
  p.perturbation.clear();
  p.visits.clear();
  p.metric = {1, 2, kNaN, -0.0};
  const Arrays a(p);
  EXPECT_EQ(bits(result_of(a.inputs())), bits(std::vector<double>{1, 2, 2, -0.0}));

  const Array no_rows = doubles(0, 3);
  const Array empty = doubles(0, 0);
  Inputs inputs = a.inputs();
  inputs[0] = no_rows.get();
  inputs[2] = empty.get();
  const CallResult result = kernel->call(0, inputs);
  ASSERT_TRUE(succeeded(result));
  EXPECT_EQ(test_host::rows(result.outputs[0].get()), 0u);
  EXPECT_EQ(test_host::cols(result.outputs[0].get()), 0u);
}

TEST_P(MetricTripletUpdateGateway, StepOffsetIsTruncatedTo32BitsWithOutOfRangeAtTheMinimum) {
  const Problem p;
  auto with_offset = [&](const Array& t0) {
    const Arrays a(p);
    Inputs inputs = a.inputs();
    inputs[5] = t0.get();
    return bits(result_of(inputs));
  };
  const auto at = [&](double t0) { return with_offset(test_host::scalar(t0)); };
  const auto minimum = at(-2147483648.0);
  for (double t0 : {kNaN, kInf, -kInf, 2147483648.0, -2147483649.0, 1e300}) {
    EXPECT_EQ(at(t0), minimum) << "step offset " << t0;
  }
  EXPECT_EQ(at(2.7), at(2.0));
  EXPECT_EQ(at(-2.7), at(-2.0));
  EXPECT_NE(at(2.0), at(3.0)) << "the offset changes the rates";
  EXPECT_NE(at(-2147483647.0), minimum);
  // Any numeric class, read by value.
  EXPECT_EQ(with_offset(test_host::numeric(mxINT32_CLASS, 1, 1, {2})), at(2.0));
  EXPECT_EQ(with_offset(test_host::numeric(mxSINGLE_CLASS, 1, 1, {2.5})), at(2.0));
  EXPECT_EQ(with_offset(test_host::numeric(mxUINT8_CLASS, 1, 1, {3})), at(3.0));

  // The weight too.
  const Arrays a(p);
  const auto expected = bits(result_of(a.inputs()));
  Inputs inputs = a.inputs();
  const Array weight = test_host::numeric(mxSINGLE_CLASS, 1, 1, {0.25});
  inputs[6] = weight.get();
  EXPECT_EQ(bits(result_of(inputs)), expected);
}

TEST_P(MetricTripletUpdateGateway, TheLastStepMayReachTheTopOfThe32BitRange) {
  Problem p;
  p.t0 = 2147483644.0;  // three visits: s reaches 2147483647
  const Arrays ok(p);
  EXPECT_TRUE(succeeded(kernel->call(1, ok.inputs())));
  p.t0 = 2147483645.0;
  const Arrays over(p);
  EXPECT_TRUE(failed_with(kernel->call(1, over.inputs()),
                          "metric_triplet_update:stepCountOutOfRange",
                          "The step count t0 + T = 2147483648 (step offset 2147483645, 3 "
                          "triplets) exceeds 2147483647."));
}

TEST_P(MetricTripletUpdateGateway, AZeroRateProductLeavesNonFiniteValues) {
  // The first step is satisfied; the second updates with an infinite rate.
  Problem p;
  p.lambda = 0.0;
  const Arrays a(p);
  for (double x : result_of(a.inputs())) {
    EXPECT_FALSE(std::isfinite(x));
  }
}

TEST_P(MetricTripletUpdateGateway, RejectsInputsThatAreNotRealFullDoubles) {
  const Problem p;
  const Arrays a(p);
  const Array single = test_host::numeric(mxSINGLE_CLASS, 2, 2, {1, 0, 0, 1});
  const Array int32 = test_host::numeric(mxINT32_CLASS, 2, 2, {1, 0, 0, 1});
  const Array complex = test_host::complex_doubles(2, 2, {1, 0, 0, 1}, {0, 0, 0, 1});
  const Array sparse = test_host::sparse_doubles(2, 2, {1, 1});
  const char* names[] = {"data matrix", "triplet array", "initial metric", "perturbation matrix",
                         "visit order"};
  for (int position = 1; position <= 5; ++position) {
    for (const mxArray* bad : {single.get(), int32.get(), complex.get(), sparse.get()}) {
      if (position == 1 && (bad == single.get() || bad == int32.get())) {
        continue;  // the frame's class check of the first input
      }
      Inputs inputs = a.inputs();
      inputs[static_cast<std::size_t>(position - 1)] = bad;
      EXPECT_TRUE(failed_with(kernel->call(1, inputs), "metric_triplet_update:notRealDouble",
                              "Input " + std::to_string(position) + " (" + names[position - 1] +
                                  ") must be a real, full double array."));
    }
  }
  const Array empty = doubles(0, 0);
  const Array complex_scalar = test_host::complex_doubles(1, 1, {1}, {1});
  for (std::size_t position : {5u, 6u}) {
    for (const mxArray* bad : {empty.get(), complex_scalar.get(), sparse.get()}) {
      Inputs inputs = a.inputs();
      inputs[position] = bad;
      EXPECT_TRUE(failed_with(kernel->call(1, inputs), "metric_triplet_update:notRealScalar"))
          << "input " << position + 1;
    }
  }
}

TEST_P(MetricTripletUpdateGateway, RejectsVisitsOutsideTheTriplets) {
  for (double bad : {0.0, 0.5, 4.0, -1.0, kNaN, kInf, 1e300}) {
    Problem p;
    p.visits = {1, bad, 2};
    const Arrays a(p);
    EXPECT_TRUE(rejects(a.inputs(), "indexOutOfRange")) << "visit " << bad;
  }
  Problem p;
  p.visits = {1, 4, 2};
  const Arrays a(p);
  EXPECT_TRUE(failed_with(kernel->call(1, a.inputs()), "metric_triplet_update:indexOutOfRange",
                          "Input 5 (visit order) element 2 is 4, not an index in 1..3."));
  p.visits = {1, 2};  // three triplets, two visits
  const Arrays short_order(p);
  EXPECT_TRUE(failed_with(kernel->call(1, short_order.inputs()),
                          "metric_triplet_update:tooFewElements",
                          "Input 5 (visit order) holds 2 values; 3 are needed."));
  // A longer visit order is read for its first T values only.
  p.visits = {1, 2, 3, kNaN};
  const Arrays long_order(p);
  EXPECT_TRUE(succeeded(kernel->call(1, long_order.inputs())));
}

TEST_P(MetricTripletUpdateGateway, RejectsVisitedTripletsOutsideThePoints) {
  for (double bad : {0.0, 0.99, 5.0, -2.0, kNaN, -kInf}) {
    for (std::size_t at : {3u, 4u, 5u}) {  // triplet 2, visited
      Problem p;
      p.triplets[at] = bad;
      const Arrays a(p);
      EXPECT_TRUE(rejects(a.inputs(), "indexOutOfRange")) << "index " << bad << " at " << at;
    }
  }
  Problem p;
  p.triplets[4] = 7;
  const Arrays a(p);
  EXPECT_TRUE(failed_with(kernel->call(1, a.inputs()), "metric_triplet_update:indexOutOfRange",
                          "Input 2 (triplet array) element 5 is 7, not an index in 1..4."));
  // Two visited triplets out of range: the first one a step meets is named, not the first in
  // memory.
  p.triplets[1] = 0;
  p.visits = {3, 2, 1};
  const Arrays first_met(p);
  EXPECT_TRUE(failed_with(kernel->call(1, first_met.inputs()),
                          "metric_triplet_update:indexOutOfRange",
                          "Input 2 (triplet array) element 5 is 7, not an index in 1..4."));
  // A triplet that is not visited is never read, whether it lies beyond the visited ones or
  // between them.
  p = Problem();
  p.visits = {1, 2, 2};
  p.triplets[6] = kNaN;
  p.triplets[8] = 0;
  const Arrays unvisited(p);
  EXPECT_TRUE(succeeded(kernel->call(1, unvisited.inputs())));
  p = Problem();
  p.visits = {3, 1, 3};
  p.triplets[3] = kNaN;
  p.triplets[5] = 9;
  const Arrays skipped(p);
  EXPECT_TRUE(succeeded(kernel->call(1, skipped.inputs())));
}

TEST_P(MetricTripletUpdateGateway, RejectsArraysShorterThanWhatTheVisitsRead) {
  const Problem p;
  const Arrays a(p);
  struct Case {
    std::size_t input;
    Array array;
    const char* message;
  };
  // Visits reach triplet 3: the triplet array is read at a stride of 3 (nine values), the
  // perturbation matrix at a stride of d (six values).
  Case cases[] = {
      {1, doubles(2, 3, {1, 2, 3, 1, 2, 4}),
       "Input 2 (triplet array) holds 6 values; 9 are needed."},
      {2, doubles(1, 3, {1, 0, 1}), "Input 3 (initial metric) holds 3 values; 4 are needed."},
      {3, doubles(5, 1, {0, 0, 0, 0, 0}),
       "Input 4 (perturbation matrix) holds 5 values; 6 are needed."},
  };
  for (const Case& c : cases) {
    Inputs inputs = a.inputs();
    inputs[c.input] = c.array.get();
    EXPECT_TRUE(
        failed_with(kernel->call(1, inputs), "metric_triplet_update:tooFewElements", c.message));
  }
  // Exactly what the visits read is enough, whatever the shapes. A 1 x 9 triplet array has nine
  // columns, so nine visits, each of the first three triplets at a stride of 3.
  Problem q = p;
  q.visits = {3, 1, 2, 3, 3, 3, 3, 3, 3};
  const Arrays b(q);
  const Array triplets = doubles(1, 9, p.triplets);
  const Array metric = doubles(4, 1, p.metric);
  const Array perturbation = doubles(1, 6, p.perturbation);
  Inputs inputs = b.inputs();
  inputs[1] = triplets.get();
  inputs[2] = metric.get();
  inputs[3] = perturbation.get();
  const std::vector<double> result = result_of(inputs);
  q.triplets = p.triplets;
  EXPECT_EQ(bits(result), bits(q.reference().result));
}

TEST_P(MetricTripletUpdateGateway, RejectsAMetricWithoutRowsWhenThereAreSteps) {
  const Problem p;
  const Arrays a(p);
  const Array no_rows = doubles(0, 4);
  const Array empty = doubles(0, 0);
  Inputs inputs = a.inputs();
  inputs[0] = no_rows.get();
  inputs[2] = empty.get();
  inputs[3] = empty.get();
  EXPECT_TRUE(failed_with(kernel->call(1, inputs), "metric_triplet_update:noRows",
                          "Input 1 (data matrix) has no rows; the metric must be at least 1 x 1 "
                          "when there are triplets to visit."));
}

TEST_P(MetricTripletUpdateGateway, RejectsACountTooLargeForTheBlasIntegers) {
  // 46341 rows: d * d = 2147488281 reaches 2^31. With 32-bit BLAS integers that is refused
  // before the metric's size is looked at; with 64-bit integers the small metric is what fails.
  const Problem p;
  const Arrays a(p);
  const Array tall = doubles(46341, 1);
  const Array one_triplet = doubles(3, 1, {1, 1, 1});
  const Array one_visit = test_host::scalar(1);
  Inputs inputs = a.inputs();
  inputs[0] = tall.get();
  inputs[1] = one_triplet.get();
  inputs[4] = one_visit.get();
  if (GetParam() == 32) {
    EXPECT_TRUE(failed_with(kernel->call(1, inputs), "metric_triplet_update:blasIntegerLimit",
                            "The 46341 x 46341 metric holds 2147488281 values, more than the "
                            "32-bit integers of this build's BLAS can count."));
  } else {
    EXPECT_TRUE(rejects(inputs, "tooFewElements"));
  }
}

TEST_P(MetricTripletUpdateGateway, RefusesABlasOfAnotherIntegerWidth) {
  // 32-bit integers passed to OpenBLAS of 64-bit integers: detected before any output exists.
  const Deliverable mismatched(KERNELS_MISMATCH_DIR, "metric_triplet_update");
  const Problem p;
  const Arrays a(p);
  EXPECT_TRUE(failed_with(mismatched.call(1, a.inputs()), "metric_triplet_update:blasIntegerWidth",
                          "The BLAS loaded in this process does not take the 32-bit integers "
                          "this build passes; build with KERNELS_BLAS_INT64=ON for this host."));
  Problem no_steps = p;
  no_steps.triplets.clear();
  no_steps.perturbation.clear();
  no_steps.visits.clear();
  const Arrays b(no_steps);
  EXPECT_TRUE(succeeded(mismatched.call(1, b.inputs()))) << "without steps BLAS is not called";
}

#define KERNELS_INSTANTIATE_FOR_WIDTH(prefix, bits) \
  INSTANTIATE_TEST_SUITE_P(prefix, MetricTripletUpdateGateway, ::testing::Values(bits))
KERNELS_INSTANTIATE_FOR_WIDTH(KERNELS_BLAS_VARIANT, KERNELS_BLAS_BITS);

}  // namespace
