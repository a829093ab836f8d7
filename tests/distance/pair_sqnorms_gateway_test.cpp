/*
 * Runs the pair_sqnorms kernel through the test host and checks the squared distances it returns
 * and the input errors it reports. The fixture supplies the kernel and a 2 x 3 data matrix, and
 * each test builds the pair matrix that matters to it. Index errors have to name the first
 * offender in storage order, counted from 1, so several tests plant a second bad value after the
 * first.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "tests/support/bits.h"
#include "tests/support/gateway_testing.h"

namespace {

using namespace gateway_testing;
using test_host::doubles;

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

class PairSqnormsGateway : public ::testing::Test {
 protected:
  std::unique_ptr<Deliverable> kernel = open("pair_sqnorms");
  // Columns (0, 0), (1, 0), (3, 4).
  Array X = doubles(2, 3, {0, 0, 1, 0, 3, 4});
};

TEST_F(PairSqnormsGateway, Frame) {
  const Array P = doubles(2, 1, {1, 2});
  expect_frame(*kernel, {"pair_sqnorms", "Exactly Two input arguments required.", 1},
               {X.get(), P.get()});
}

TEST_F(PairSqnormsGateway, ReturnsOneDistancePerPairAsAColumn) {
  // The pairs are (1, 2), (1, 3), (3.9, 1) and (2, 2). Index 3.9 truncates to 3, so the third
  // distance is 3*3 + 4*4 = 25, the same as the second with its columns swapped.
  const Array P = doubles(2, 4, {1, 2, 1, 3, 3.9, 1, 2, 2});
  for (int nlhs : {0, 1}) {
    const CallResult result = kernel->call(nlhs, {X.get(), P.get()});
    ASSERT_TRUE(succeeded(result));
    const mxArray* D = result.outputs[0].get();
    EXPECT_EQ(test_host::class_of(D), mxDOUBLE_CLASS);
    EXPECT_FALSE(test_host::is_complex(D));
    EXPECT_EQ(test_host::rows(D), 4u);
    EXPECT_EQ(test_host::cols(D), 1u);
    EXPECT_EQ(test_host::values(D), (std::vector<double>{1, 25, 25, 0}));
  }
}

TEST_F(PairSqnormsGateway, EmptyShapes) {
  const Array no_pairs = doubles(2, 0);
  CallResult result = kernel->call(1, {X.get(), no_pairs.get()});
  ASSERT_TRUE(succeeded(result));
  EXPECT_EQ(test_host::rows(result.outputs[0].get()), 0u);
  EXPECT_EQ(test_host::cols(result.outputs[0].get()), 1u);

  // Three columns without rows still make indices 1 to 3 valid, and each distance is an empty sum.
  // The comparison by bits requires +0.0, which a plain comparison could not tell from -0.0.
  const Array no_rows = doubles(0, 3);
  const Array P = doubles(2, 2, {1, 3, 2, 2});
  result = kernel->call(1, {no_rows.get(), P.get()});
  ASSERT_TRUE(succeeded(result));
  EXPECT_EQ(testing_bits::bits(test_host::values(result.outputs[0].get())),
            testing_bits::bits(std::vector<double>{0.0, 0.0}));
}

TEST_F(PairSqnormsGateway, RejectsIndicesOutsideTheColumns) {
  // An index is judged after truncation: 0.999 becomes 0 and is refused, while 4.0 is the first
  // value past the three columns. NaN, the infinities and 1e300 have no integer value in range at
  // all.
  for (double bad : {0.0, 0.999, 4.0, 4.5, -1.0, kNaN, kInf, -kInf, 1e300}) {
    const Array P = doubles(2, 2, {1, 2, 3, bad});
    EXPECT_TRUE(failed_with(kernel->call(1, {X.get(), P.get()}), "pair_sqnorms:indexOutOfRange"))
        << "index " << bad;
  }
  const Array P = doubles(2, 1, {1, 7});
  EXPECT_TRUE(failed_with(kernel->call(1, {X.get(), P.get()}), "pair_sqnorms:indexOutOfRange",
                          "Input 2 (pair matrix) element 2 is 7, not an index in 1..3."));
  // With no columns the range 1..0 is empty, so even index 1 is refused.
  const Array no_columns = doubles(2, 0);
  const Array one_pair = doubles(2, 1, {1, 1});
  EXPECT_TRUE(failed_with(kernel->call(1, {no_columns.get(), one_pair.get()}),
                          "pair_sqnorms:indexOutOfRange"));
}

TEST_F(PairSqnormsGateway, NamesTheFirstOffendingIndexWhereverItLies) {
  // 21 pairs of valid indices; a bad one at each position, and another one after it.
  for (std::size_t at = 0; at < 42; ++at) {
    // 2.5 truncates to 2, a valid column, so the filler values never trigger the error themselves.
    std::vector<double> values(42, 2.5);
    // Even positions, the first index of a pair, get a value too small and odd positions one too
    // large, so both ends of the range are tried in both roles.
    values[at] = at % 2 == 0 ? 0.5 : 4.0;
    // The later NaN must not be the one reported. For the last three positions there is no room
    // for it, and the planted value is the sole offender.
    if (at + 3 < values.size()) {
      values[at + 3] = kNaN;
    }
    const Array P = doubles(2, 21, values);
    const std::string message = "Input 2 (pair matrix) element " + std::to_string(at + 1) + " is " +
                                (at % 2 == 0 ? "0.5" : "4") + ", not an index in 1..3.";
    EXPECT_TRUE(
        failed_with(kernel->call(1, {X.get(), P.get()}), "pair_sqnorms:indexOutOfRange", message));
  }
}

// The indices are checked block by block as the distances are computed into the output: an
// offender at either end of a block, or of the whole matrix, is still the one named, the call
// returns no output, and where the output cannot be created the index is still the error.
TEST_F(PairSqnormsGateway, NamesTheFirstOffendingIndexOfAnyBlock) {
  const std::size_t pairs = 10000;
  for (std::size_t at : {std::size_t{0}, std::size_t{8191}, std::size_t{8192}, 2 * pairs - 1}) {
    std::vector<double> values(2 * pairs, 3.0);
    values[at] = kNaN;
    // When the NaN is already the last value there is nothing after it to spoil, and writing 0.0
    // there would replace the offender under test.
    if (at + 1 < values.size()) {
      values.back() = 0.0;
    }
    const Array P = doubles(2, pairs, values);
    const CallResult result = kernel->call(1, {X.get(), P.get()});
    EXPECT_TRUE(failed_with(result, "pair_sqnorms:indexOutOfRange",
                            "Input 2 (pair matrix) element " + std::to_string(at + 1) +
                                " is nan, not an index in 1..3."));
    // The output slot exists because one output was asked for, but it stays null after a failure.
    ASSERT_EQ(result.outputs.size(), 1u);
    EXPECT_EQ(result.outputs[0], nullptr);
  }
  // P has to be created before the limit is set, since it needs storage from the host too.
  const Array P = doubles(2, 1000, std::vector<double>(2000, 4.0));
  test_host::set_storage_limit(1000);  // no room for the 1000 distances
  EXPECT_TRUE(failed_with(kernel->call(1, {X.get(), P.get()}), "pair_sqnorms:indexOutOfRange",
                          "Input 2 (pair matrix) element 1 is 4, not an index in 1..3."));
  // The limit belongs to the host and not to this kernel, so it is lifted again for the tests that
  // follow.
  test_host::set_storage_limit(std::numeric_limits<std::size_t>::max());
}

TEST_F(PairSqnormsGateway, RejectsAPairMatrixShorterThanItsPairs) {
  // One row and three columns: three pairs would read six values.
  const Array P = doubles(1, 3, {1, 2, 3});
  EXPECT_TRUE(failed_with(kernel->call(1, {X.get(), P.get()}), "pair_sqnorms:tooFewElements",
                          "Input 2 (pair matrix) holds 3 values; 6 are needed."));
}

TEST_F(PairSqnormsGateway, RejectsInputsThatAreNotRealFullDoubles) {
  // The values of the single and int32 matrices would be valid indices, so their class alone
  // causes the refusal.
  const Array pairs_single = test_host::numeric(mxSINGLE_CLASS, 2, 2, {1, 2, 2, 3});
  const Array pairs_int = test_host::numeric(mxINT32_CLASS, 2, 2, {1, 2, 2, 3});
  const Array pairs_complex = test_host::complex_doubles(2, 1, {1, 2}, {0, 1});
  const Array pairs_sparse = test_host::sparse_doubles(2, 2, {1, 2});
  for (const mxArray* P :
       {pairs_single.get(), pairs_int.get(), pairs_complex.get(), pairs_sparse.get()}) {
    EXPECT_TRUE(failed_with(kernel->call(1, {X.get(), P}), "pair_sqnorms:notRealDouble",
                            "Input 2 (pair matrix) must be a real, full double array."));
  }
  const Array P = doubles(2, 1, {1, 2});
  // The imaginary parts are all zero: being stored as complex is enough to be refused, whatever
  // the values.
  const Array X_complex = test_host::complex_doubles(2, 2, {0, 0, 1, 0}, {0, 0, 0, 0});
  const Array X_sparse = test_host::sparse_doubles(2, 3, {1, 3, 4});
  for (const mxArray* data : {X_complex.get(), X_sparse.get()}) {
    EXPECT_TRUE(failed_with(kernel->call(1, {data, P.get()}), "pair_sqnorms:notRealDouble",
                            "Input 1 (data matrix) must be a real, full double array."));
  }
}

}  // namespace
