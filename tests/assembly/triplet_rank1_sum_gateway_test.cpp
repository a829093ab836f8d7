/*
 * Drives the triplet sum through its host-facing entry point: each test builds host arrays, calls
 * the opened kernel with data, triplets and weights, and checks either the returned row or the
 * error identifier, in places with its full message. The expected numbers are small enough to work
 * out by hand from the fixture's two-row matrix. Later tests move from wrong indices to short
 * arrays, wrong types and sums too large to hold. The last one changes the host's storage limit,
 * which lives outside the fixture, so it has to put it back.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "tests/support/bits.h"
#include "tests/support/gateway_testing.h"

namespace {

using namespace gateway_testing;
using test_host::doubles;
using testing_bits::bits;

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Googletest builds a new fixture for each test, so each opens the kernel afresh and owns its
// arrays. The calls take raw pointers from get(), so an array must stay alive until its call
// returns.
class TripletRank1SumGateway : public ::testing::Test {
 protected:
  // Values are listed column by column: the columns are (0, 0), (1, 0) and (3, 0). The second row
  // is zero throughout, so a nonzero result can appear only in the first of the four entries.
  std::unique_ptr<Deliverable> kernel = open("triplet_rank1_sum");
  // Rows (0, 1, 3) and (0, 0, 0).
  Array X = doubles(2, 3, {0, 0, 1, 0, 3, 0});
  Array triplet = doubles(3, 1, {1, 2, 3});
  Array weight = doubles(1, 1, {1});
  // Stands in for the weights where the kernel must not need them.
  Array none = doubles(0, 0);
};

TEST_F(TripletRank1SumGateway, Frame) {
  expect_frame(*kernel, {"triplet_rank1_sum", "Exactly three input arguments required.", 1},
               {X.get(), triplet.get(), weight.get()});
}

// A triplet (i, j, k) adds w * ((xi - xk)^2 - (xi - xj)^2) to the first entry. The second one, (1,
// 3, 1), gives 0.5 * (0 - 9) = -4.5, and 8 - 4.5 = 3.5.
TEST_F(TripletRank1SumGateway, ReturnsTheSumAsARow) {
  // Two triplets with the weights at their own positions: 1 * (9 - 1) + 0.5 * (0 - 9).
  const Array triplets = doubles(3, 2, {1, 2, 3, 1, 3, 1});
  const Array weights = doubles(2, 1, {1, 0.5});
  const CallResult result = kernel->call(1, {X.get(), triplets.get(), weights.get()});
  // ASSERT rather than EXPECT, because the next line reads outputs[0], which needs a call that
  // succeeded.
  ASSERT_TRUE(succeeded(result));
  const mxArray* S = result.outputs[0].get();
  EXPECT_EQ(test_host::class_of(S), mxDOUBLE_CLASS);
  EXPECT_FALSE(test_host::is_complex(S));
  // The 2 x 2 sum comes back flattened, as one row of M * M = 4 values.
  EXPECT_EQ(test_host::rows(S), 1u);
  EXPECT_EQ(test_host::cols(S), 4u);
  EXPECT_EQ(test_host::values(S), (std::vector<double>{3.5, 0, 0, 0}));

  const CallResult example = kernel->call(1, {X.get(), triplet.get(), weight.get()});
  ASSERT_TRUE(succeeded(example));
  EXPECT_EQ(test_host::values(example.outputs[0].get()), (std::vector<double>{8, 0, 0, 0}));
}

TEST_F(TripletRank1SumGateway, EmptyShapesLeaveTheWeightsUnread) {
  const Array no_triplets = doubles(3, 0);
  CallResult result = kernel->call(1, {X.get(), no_triplets.get(), none.get()});
  ASSERT_TRUE(succeeded(result));
  EXPECT_EQ(test_host::rows(result.outputs[0].get()), 1u);
  // Compared by bits because == takes -0 for 0: an empty sum must be +0 in every entry.
  EXPECT_EQ(bits(test_host::values(result.outputs[0].get())),
            bits(std::vector<double>{0, 0, 0, 0}));

  // Without rows the result keeps its single row but has M * M = 0 columns, even though a triplet
  // is given.
  const Array no_rows = doubles(0, 3);
  result = kernel->call(1, {no_rows.get(), triplet.get(), none.get()});
  ASSERT_TRUE(succeeded(result));
  EXPECT_EQ(test_host::rows(result.outputs[0].get()), 1u);
  EXPECT_EQ(test_host::cols(result.outputs[0].get()), 0u);
}

TEST_F(TripletRank1SumGateway, RejectsIndicesOutsideTheColumns) {
  // The values hug both ends of the range: -0.5 truncates to position -1 and 4.0 to position 3,
  // one past the last of three columns. 1e300 fits no 64-bit integer, so it must be refused before
  // any conversion.
  for (double bad : {0.0, -0.5, 4.0, 4.5, kNaN, kInf, -kInf, 1e300, -1e300}) {
    for (std::size_t slot = 0; slot < 3; ++slot) {
      std::vector<double> values = {1, 2, 3};
      values[slot] = bad;
      const Array triplets = doubles(3, 1, values);
      EXPECT_TRUE(failed_with(kernel->call(1, {X.get(), triplets.get(), weight.get()}),
                              "triplet_rank1_sum:indexOutOfRange"))
          << "index " << bad << " at " << slot;
    }
  }
  // The first triplet is valid, so the check has to reach the second. The message counts elements
  // from 1 through the whole array, not within a triplet.
  const Array triplets = doubles(3, 2, {1, 2, 3, 3, 1, 7});
  const Array weights = doubles(1, 2, {1, 1});
  EXPECT_TRUE(failed_with(kernel->call(1, {X.get(), triplets.get(), weights.get()}),
                          "triplet_rank1_sum:indexOutOfRange",
                          "Input 2 (triplet array) element 6 is 7, not an index in 1..3."));
  // Columns are selected by trunc(x - 1.0): 0.5 selects the first, 3.99 the last.
  const Array fractional = doubles(3, 1, {3.99, 0.5, 2});
  // The anchor is column 3, then come columns 1 and 2: (3 - 1)^2 - (3 - 0)^2 = 4 - 9 = -5.
  const CallResult result = kernel->call(1, {X.get(), fractional.get(), weight.get()});
  ASSERT_TRUE(succeeded(result));
  EXPECT_EQ(test_host::values(result.outputs[0].get()), (std::vector<double>{-5, 0, 0, 0}));
}

TEST_F(TripletRank1SumGateway, RejectsArraysShorterThanTheirTriplets) {
  // The column count is the number of triplets, so a 1 x 3 array means three triplets and needs 3
  // * 3 = 9 values, although its three numbers would make one valid triplet.
  const Array flat = doubles(1, 3, {1, 2, 3});
  EXPECT_TRUE(failed_with(kernel->call(1, {X.get(), flat.get(), weight.get()}),
                          "triplet_rank1_sum:tooFewElements",
                          "Input 2 (triplet array) holds 3 values; 9 are needed."));
  const Array two = doubles(3, 2, {1, 2, 3, 1, 3, 2});
  EXPECT_TRUE(failed_with(kernel->call(1, {X.get(), two.get(), weight.get()}),
                          "triplet_rank1_sum:tooFewElements",
                          "Input 3 (triplet weights) holds 1 values; 2 are needed."));
  // Only the values the sum reads are needed: four rows hold a triplet in their first three,
  // and a matrix without rows reads no weights.
  const Array tall = doubles(4, 1, {1, 2, 3, 99});
  EXPECT_TRUE(succeeded(kernel->call(1, {X.get(), tall.get(), weight.get()})));
  const Array no_rows = doubles(0, 3);
  EXPECT_TRUE(succeeded(kernel->call(1, {no_rows.get(), two.get(), none.get()})));
}

TEST_F(TripletRank1SumGateway, RejectsInputsThatAreNotRealFullDoubles) {
  const Array as_single = test_host::numeric(mxSINGLE_CLASS, 3, 1, {1, 2, 3});
  const Array as_int = test_host::numeric(mxINT32_CLASS, 3, 1, {1, 2, 3});
  const Array as_complex = test_host::complex_doubles(3, 1, {1, 2, 3}, {0, 1, 0});
  const Array as_sparse = test_host::sparse_doubles(3, 1, {1, 2, 3});
  const Array as_logical = test_host::logical(3, 1, {true, true, true});
  // Each array holds enough values for either position, so its type or storage is the sole ground
  // for refusal.
  for (const mxArray* bad :
       {as_single.get(), as_int.get(), as_complex.get(), as_sparse.get(), as_logical.get()}) {
    EXPECT_TRUE(failed_with(kernel->call(1, {X.get(), bad, weight.get()}),
                            "triplet_rank1_sum:notRealDouble",
                            "Input 2 (triplet array) must be a real, full double array."));
    EXPECT_TRUE(failed_with(kernel->call(1, {X.get(), triplet.get(), bad}),
                            "triplet_rank1_sum:notRealDouble",
                            "Input 3 (triplet weights) must be a real, full double array."));
  }
  const Array X_complex = test_host::complex_doubles(2, 3, {0, 0, 1, 0, 3, 0}, {});
  const Array X_sparse = test_host::sparse_doubles(2, 3, {1, 3});
  for (const mxArray* data : {X_complex.get(), X_sparse.get()}) {
    EXPECT_TRUE(failed_with(kernel->call(1, {data, triplet.get(), weight.get()}),
                            "triplet_rank1_sum:notRealDouble",
                            "Input 1 (data matrix) must be a real, full double array."));
  }
}

// The data matrices have no columns and so hold no values; just the M * M result is large.
TEST_F(TripletRank1SumGateway, RejectsASumTooLargeToHold) {
  const Array no_triplets = doubles(3, 0);
  // 2^32 rows: M * M does not fit in 64 bits; 2^16 rows in a 32-bit build: M * M = 2^32
  // values, beyond what it can address.
  const std::uint64_t rows = kNarrowBuild ? std::uint64_t{1} << 16 : std::uint64_t{1} << 32;
  const Array huge = doubles(static_cast<std::size_t>(rows), 0);
  EXPECT_TRUE(failed_with(kernel->call(1, {huge.get(), no_triplets.get(), none.get()}),
                          "triplet_rank1_sum:tooLarge"));
  // 2^28 rows: 2^56 values cannot be allocated, or not even addressed in a 32-bit build.
  const Array large = doubles(std::size_t{1} << 28, 0);
  EXPECT_TRUE(
      failed_with(kernel->call(1, {large.get(), no_triplets.get(), none.get()}),
                  kNarrowBuild ? "triplet_rank1_sum:tooLarge" : "triplet_rank1_sum:outOfMemory"));
}

TEST_F(TripletRank1SumGateway, RefusesASumOfTwoToThe32ValuesAndWorksOn) {
  // 65536 rows and one triplet: 2^32 values, which a 32-bit size would cut to none. A 64-bit
  // build asks the host, here out of memory.
  test_host::set_storage_limit(std::size_t{1} << 30);
  const Array tall = doubles(65536, 1);
  const Array one = doubles(3, 1, {1, 1, 1});
  // EXPECT lets the test go on after a mismatch, so the limit below is restored and later tests in
  // the process can allocate.
  EXPECT_TRUE(
      failed_with(kernel->call(1, {tall.get(), one.get(), weight.get()}),
                  kNarrowBuild ? "triplet_rank1_sum:tooLarge" : "triplet_rank1_sum:outOfMemory"));
  test_host::set_storage_limit(std::numeric_limits<std::size_t>::max());
  // The same opened kernel must still work after the refused call.
  EXPECT_TRUE(succeeded(kernel->call(1, {X.get(), triplet.get(), weight.get()})));
}

}  // namespace
