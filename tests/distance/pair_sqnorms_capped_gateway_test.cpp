/*
 * Calls the pair_sqnorms_capped kernel through the test host and checks its call frame, its
 * distances and its errors. The fixture opens the kernel and builds a small data matrix afresh for
 * each test. A test adds a matrix P of 1-based column indices, two per pair, and thresholds T,
 * then inspects the CallResult. Calls take raw pointers from the Array handles, so a handle has to
 * outlive the calls that use it.
 */
#include <gtest/gtest.h>

#include <limits>

#include "tests/support/bits.h"
#include "tests/support/gateway_testing.h"

namespace {

using namespace gateway_testing;
using test_host::doubles;
using testing_bits::bits;

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

class PairSqnormsCappedGateway : public ::testing::Test {
 protected:
  std::unique_ptr<Deliverable> kernel = open("pair_sqnorms_capped");
  // Seven rows; column 2 differs from column 1 by 1 in every row.
  Array X = doubles(7, 2, {1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0});
};

TEST_F(PairSqnormsCappedGateway, Frame) {
  const Array P = doubles(2, 1, {1, 2});
  const Array T = doubles(1, 1, {0});
  expect_frame(*kernel, {"pair_sqnorms_capped", "Exactly Three input arguments required.", 1},
               {X.get(), P.get(), T.get()});
}

TEST_F(PairSqnormsCappedGateway, ReturnsOneBoundedDistancePerPairAsAColumn) {
  // The pairs are (1, 2), (2, 1), (1, 2), (1, 2) and (1.5, 1). The last index pair truncates to
  // (1, 1), so its distance is 0 even under a negative bound.
  const Array P = doubles(2, 5, {1, 2, 2, 1, 1, 2, 1, 2, 1.5, 1});
  // Bounds 3.5 (stops at 4), 4 (4 > 4 false: 7), NaN and +Inf (full 7), equal columns (0).
  const Array T = doubles(1, 5, {2.5, 3, kNaN, kInf, -10});
  for (int nlhs : {0, 1}) {
    const CallResult result = kernel->call(nlhs, {X.get(), P.get(), T.get()});
    ASSERT_TRUE(succeeded(result));
    const mxArray* D = result.outputs[0].get();
    EXPECT_EQ(test_host::rows(D), 5u);
    EXPECT_EQ(test_host::cols(D), 1u);
    EXPECT_EQ(bits(test_host::values(D)), bits(std::vector<double>{4, 7, 7, 7, 0}));
  }
  // Zero pairs need zero thresholds, so a 0 x 0 threshold array is accepted and the result is
  // still a column, 0 x 1.
  const Array no_pairs = doubles(2, 0);
  const Array no_thresholds = doubles(0, 0);
  const CallResult result = kernel->call(1, {X.get(), no_pairs.get(), no_thresholds.get()});
  ASSERT_TRUE(succeeded(result));
  EXPECT_EQ(test_host::rows(result.outputs[0].get()), 0u);
  EXPECT_EQ(test_host::cols(result.outputs[0].get()), 1u);
}

TEST_F(PairSqnormsCappedGateway, RejectsBadInputs) {
  const std::string id = "pair_sqnorms_capped:";
  const Array T = doubles(2, 1, {0, 0});
  // X has two columns, so 3 is the first whole index too large. The thresholds suffice for both
  // pairs, which leaves the index as the one fault.
  for (double bad : {0.0, 3.0, -1.0, kNaN, kInf}) {
    const Array P = doubles(2, 2, {1, 2, bad, 1});
    EXPECT_TRUE(failed_with(kernel->call(1, {X.get(), P.get(), T.get()}), id + "indexOutOfRange"))
        << bad;
  }
  const Array P = doubles(2, 2, {1, 2, 2, 1});
  // The columns of P set the pair count: 1 x 2 means two pairs, hence four values.
  const Array short_pairs = doubles(1, 2, {1, 2});
  EXPECT_TRUE(failed_with(kernel->call(1, {X.get(), short_pairs.get(), T.get()}),
                          id + "tooFewElements",
                          "Input 2 (pair matrix) holds 2 values; 4 are needed."));
  const Array one = doubles(1, 1, {0});
  EXPECT_TRUE(failed_with(kernel->call(1, {X.get(), P.get(), one.get()}), id + "tooFewElements",
                          "Input 3 (thresholds) holds 1 values; 2 are needed."));
  const Array single = test_host::numeric(mxSINGLE_CLASS, 2, 1, {0, 0});
  const Array sparse = test_host::sparse_doubles(2, 1, {1});
  for (const mxArray* thresholds : {single.get(), sparse.get()}) {
    EXPECT_TRUE(failed_with(kernel->call(1, {X.get(), P.get(), thresholds}), id + "notRealDouble",
                            "Input 3 (thresholds) must be a real, full double array."));
  }
  const Array complex_pairs = test_host::complex_doubles(2, 2, {1, 2, 2, 1}, {0, 0, 0, 1});
  EXPECT_TRUE(
      failed_with(kernel->call(1, {X.get(), complex_pairs.get(), T.get()}), id + "notRealDouble"));
  const Array sparse_data = test_host::sparse_doubles(7, 2, {1, 1});
  EXPECT_TRUE(
      failed_with(kernel->call(1, {sparse_data.get(), P.get(), T.get()}), id + "notRealDouble"));
}

}  // namespace
