/*
 * Calls the link_scaled_sqnorms kernel through host arrays and checks its column of results, or
 * the exact error it reports. The fixture holds a valid call with two separate index vectors, and
 * the tests vary one part of it. Much of the code pins down the order of the checks, by passing
 * inputs that break several rules at once and naming the error that must win: frame checks, then
 * equal lengths, then the checks on the separate inputs. As in the pair sum, the first index
 * supplies the weight and the second does not.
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
// Identifier and text are shared by the tests of unequal lengths; the text is matched together
// with its closing line feed.
const char* const kLengths = "link_scaled_sqnorms:indexLengths";
const char* const kLengthMessage = "Hey Quorp! Both index vectors must have same length!\n";

// Every test gets its own fixture, hence a newly opened kernel and unchanged arrays.
class LinkScaledSqnormsGateway : public ::testing::Test {
 protected:
  std::unique_ptr<Deliverable> kernel = open("link_scaled_sqnorms");
  // Columns (1, 2) and (4, 6), point weights (0.5, 10).
  Array X = doubles(2, 2, {1, 2, 4, 6});
  Array weights = doubles(1, 2, {0.5, 10});
  Array I = doubles(2, 1, {1, 2});
  Array J = doubles(2, 1, {2, 1});
  // Serves as an empty index vector and as absent weights; its element count is 0 in both roles.
  Array none = doubles(0, 0);

  // Passes the first indices as a column and the second as a row, so every test using this helper
  // also depends on shapes being ignored and counts alone compared. The vectors may differ in
  // length, which lets a test provoke the length error.
  CallResult call(const std::vector<double>& first, const std::vector<double>& second) const {
    const Array i = doubles(first.size(), 1, first);
    const Array j = doubles(1, second.size(), second);
    return kernel->call(1, {X.get(), i.get(), j.get(), weights.get()});
  }
};

TEST_F(LinkScaledSqnormsGateway, Frame) {
  expect_frame(*kernel, {"link_scaled_sqnorms", "Exactly four input arguments required.", 1},
               {X.get(), I.get(), J.get(), weights.get()});
}

// One value per pair: 0.5 * (9 + 16) = 12.5 for (1, 2) and 10 * 25 = 250 for (2, 1).
TEST_F(LinkScaledSqnormsGateway, WorkedExampleAsAColumn) {
  const CallResult result = kernel->call(1, {X.get(), I.get(), J.get(), weights.get()});
  ASSERT_TRUE(succeeded(result));
  const mxArray* s = result.outputs[0].get();
  EXPECT_EQ(test_host::class_of(s), mxDOUBLE_CLASS);
  EXPECT_FALSE(test_host::is_complex(s));
  // Two pairs give a 2 x 1 column, whatever the number of rows in X.
  EXPECT_EQ(test_host::rows(s), 2u);
  EXPECT_EQ(test_host::cols(s), 1u);
  EXPECT_EQ(test_host::values(s), (std::vector<double>{12.5, 250}));
}

TEST_F(LinkScaledSqnormsGateway, ComparesOnlyTheElementCountsOfTheIndexInputs) {
  // A column and a row, or any two shapes, with equal counts pass.
  const Array row = doubles(1, 2, {2, 1});
  // Read in column-major order this is 1, 2, 1, 2. Against flat_j the pairs are (1, 2), (2, 1),
  // (1, 1) and (2, 2), and the last two have zero distance.
  const Array square_i = doubles(2, 2, {1, 2, 1, 2});
  const Array flat_j = doubles(1, 4, {2, 1, 1, 2});
  EXPECT_TRUE(succeeded(kernel->call(1, {X.get(), I.get(), row.get(), weights.get()})));
  const CallResult result = kernel->call(1, {X.get(), square_i.get(), flat_j.get(), weights.get()});
  ASSERT_TRUE(succeeded(result));
  EXPECT_EQ(test_host::values(result.outputs[0].get()), (std::vector<double>{12.5, 250, 0, 0}));

  // 3 and 4 elements: the message, line feed included.
  EXPECT_TRUE(failed_with(call({1, 2, 1}, {2, 1, 1, 2}), kLengths, kLengthMessage));
  // The counts are compared whatever the class, before any other check of an input.
  const Array single3 = test_host::numeric(mxSINGLE_CLASS, 3, 1, {1, 2, 1});
  // Neither this nor single3 is double, but their counts of 4 and 3 differ, so the length error
  // must come before any complaint about class.
  const Array int4 = test_host::numeric(mxINT32_CLASS, 4, 1, {1, 2, 1, 2});
  const Array sparse3 = test_host::sparse_doubles(3, 1, {1});
  // Complex, yet still of class double, so it gets past the frame's class check and would be
  // refused later. With sparse3 and logical1, every input but the second index vector is then
  // unsuitable, and the length error still wins.
  const Array X_complex = test_host::complex_doubles(2, 2, {1, 2, 4, 6}, {});
  const Array logical1 = test_host::logical(1, 1, {true});
  EXPECT_TRUE(failed_with(kernel->call(1, {X.get(), single3.get(), int4.get(), weights.get()}),
                          kLengths, kLengthMessage));
  EXPECT_TRUE(
      failed_with(kernel->call(1, {X_complex.get(), sparse3.get(), I.get(), logical1.get()}),
                  kLengths, kLengthMessage));
  // ... and after the frame's three checks.
  const Array X_single = test_host::numeric(mxSINGLE_CLASS, 2, 2, {1, 2, 4, 6});
  // X_single fails the frame's class check, which outranks the unequal lengths.
  EXPECT_TRUE(failed_with(kernel->call(1, {X_single.get(), single3.get(), int4.get(), none.get()}),
                          "link_scaled_sqnorms:notDouble", "Input array must be of type double."));
  // Asking for two outputs is refused first, even though the lengths differ as well.
  EXPECT_TRUE(failed_with(kernel->call(2, {X.get(), single3.get(), int4.get(), none.get()}),
                          "link_scaled_sqnorms:outputCount", "Too many output arguments."));
}

// Without pairs the result is 0 x 1, not 0 x 0, and empty weights are accepted because no first
// index needs one.
TEST_F(LinkScaledSqnormsGateway, EmptyShapes) {
  CallResult result = kernel->call(1, {X.get(), none.get(), none.get(), none.get()});
  ASSERT_TRUE(succeeded(result));
  EXPECT_EQ(test_host::rows(result.outputs[0].get()), 0u);
  EXPECT_EQ(test_host::cols(result.outputs[0].get()), 1u);

  // No rows: every entry is +0.0 and no weight is read, so a first index in (0, 1) passes.
  const Array no_rows = doubles(0, 2);
  const Array first = doubles(2, 1, {0.5, 2});
  result = kernel->call(1, {no_rows.get(), first.get(), J.get(), none.get()});
  ASSERT_TRUE(succeeded(result));
  EXPECT_EQ(bits(test_host::values(result.outputs[0].get())), bits(std::vector<double>{0, 0}));
}

TEST_F(LinkScaledSqnormsGateway, RejectsIndicesOutsideTheColumns) {
  // X has columns 1 and 2. The list covers values below the first column, past the last one with
  // and without a fraction, and values that cannot be converted to an integer at all.
  for (double bad : {0.0, -0.5, 3.0, 3.5, kNaN, kInf, -kInf, 1e300}) {
    EXPECT_TRUE(failed_with(call({1, bad}, {2, 1}), "link_scaled_sqnorms:indexOutOfRange"))
        << "first index " << bad;
    EXPECT_TRUE(failed_with(call({1, 2}, {2, bad}), "link_scaled_sqnorms:indexOutOfRange"))
        << "second index " << bad;
  }
  // The message gives the position within its own vector, so the second index of the second pair
  // is element 2 of input 3.
  EXPECT_TRUE(failed_with(call({1, 2}, {2, 5}), "link_scaled_sqnorms:indexOutOfRange",
                          "Input 3 (second index vector) element 2 is 5, not an index in 1..2."));
}

// As a first index 0.5 would select column 1 but a weight position before the start, trunc(0.5) -
// 1 = -1, so it is refused. As a second index it needs just the column.
TEST_F(LinkScaledSqnormsGateway, AFirstIndexBelowOneWouldReadBeforeTheWeights) {
  EXPECT_TRUE(failed_with(call({1, 0.5}, {2, 2}), "link_scaled_sqnorms:indexOutOfRange",
                          "Input 2 (first index vector) element 2 is 0.5, not an index in 1..2."));
  const CallResult result = call({2}, {0.5});
  ASSERT_TRUE(succeeded(result)) << "a second index reads no weight";
  // Pair (2, 0.5) acts as (2, 1): weight 10 times 9 + 16.
  EXPECT_EQ(test_host::values(result.outputs[0].get()), (std::vector<double>{250}));
}

// Over long index vectors each check names its first offending value, in the order of the
// checks: the first indices' columns, the second indices' columns, the first indices' weights.
TEST_F(LinkScaledSqnormsGateway, ChecksLongIndexVectorsInOrder) {
  // Starts from 41 valid pairs (2, 1), then plants the faults far into the vectors, so a scan that
  // skipped later elements would miss them.
  std::vector<double> first(41, 2.0);
  std::vector<double> second(41, 1.0);
  first[29] = 0.5;  // a column, but no weight
  // The first value that selects no column: zero-based position 34 is element 35 in the message.
  // The 0.5 before it passes this check, and the NaN after it must not be the one named.
  first[34] = 3.0;
  first[40] = kNaN;
  second[37] = 7.0;
  EXPECT_TRUE(failed_with(call(first, second), "link_scaled_sqnorms:indexOutOfRange",
                          "Input 2 (first index vector) element 35 is 3, not an index in 1..2."));
  // With these two repaired the first vector passes the column check, and the fault in the second
  // vector is reported ahead of the earlier 0.5.
  first[34] = 1.0;
  first[40] = 1.0;
  EXPECT_TRUE(failed_with(call(first, second), "link_scaled_sqnorms:indexOutOfRange",
                          "Input 3 (second index vector) element 38 is 7, not an index in 1..2."));
  // Now all columns exist and the weight check is the one left to fail, at position 29, which is
  // element 30.
  second[37] = 2.0;
  EXPECT_TRUE(failed_with(call(first, second), "link_scaled_sqnorms:indexOutOfRange",
                          "Input 2 (first index vector) element 30 is 0.5, not an index in 1..2."));
  first[29] = 1.0;
  EXPECT_TRUE(succeeded(call(first, second)));
}

// One weight is enough for the pair (1, 2), since point 2 appears just as a second index. Swapping
// the two vectors makes 2 the first index, and two weights are needed.
TEST_F(LinkScaledSqnormsGateway, RejectsWeightsShorterThanTheLargestFirstIndex) {
  const Array one_weight = doubles(1, 1, {0.5});
  const Array first = doubles(1, 1, {1});
  const Array second = doubles(1, 1, {2});
  const CallResult result = kernel->call(1, {X.get(), first.get(), second.get(), one_weight.get()});
  ASSERT_TRUE(succeeded(result));
  EXPECT_EQ(test_host::values(result.outputs[0].get()), (std::vector<double>{12.5}));
  EXPECT_TRUE(failed_with(kernel->call(1, {X.get(), second.get(), first.get(), one_weight.get()}),
                          "link_scaled_sqnorms:tooFewElements",
                          "Input 4 (point weights) holds 1 values; 2 are needed."));
}

TEST_F(LinkScaledSqnormsGateway, RejectsInputsThatAreNotRealFullDoubles) {
  const Array as_single = test_host::numeric(mxSINGLE_CLASS, 2, 1, {1, 2});
  const Array as_int = test_host::numeric(mxINT32_CLASS, 2, 1, {1, 2});
  const Array as_complex = test_host::complex_doubles(2, 1, {1, 2}, {0, 1});
  const Array as_sparse = test_host::sparse_doubles(2, 1, {1, 2});
  const Array as_logical = test_host::logical(2, 1, {true, true});
  for (const mxArray* bad :
       {as_single.get(), as_int.get(), as_complex.get(), as_sparse.get(), as_logical.get()}) {
    EXPECT_TRUE(failed_with(kernel->call(1, {X.get(), bad, J.get(), weights.get()}),
                            "link_scaled_sqnorms:notRealDouble",
                            "Input 2 (first index vector) must be a real, full double array."));
    EXPECT_TRUE(failed_with(kernel->call(1, {X.get(), I.get(), bad, weights.get()}),
                            "link_scaled_sqnorms:notRealDouble",
                            "Input 3 (second index vector) must be a real, full double array."));
    EXPECT_TRUE(failed_with(kernel->call(1, {X.get(), I.get(), J.get(), bad}),
                            "link_scaled_sqnorms:notRealDouble",
                            "Input 4 (point weights) must be a real, full double array."));
  }
  const Array X_complex = test_host::complex_doubles(2, 2, {1, 2, 4, 6}, {});
  // Both data arrays are of class double, so the frame accepts them and the stricter check for
  // real, full data must refuse them.
  const Array X_sparse = test_host::sparse_doubles(2, 2, {1, 6});
  for (const mxArray* data : {X_complex.get(), X_sparse.get()}) {
    EXPECT_TRUE(failed_with(kernel->call(1, {data, I.get(), J.get(), weights.get()}),
                            "link_scaled_sqnorms:notRealDouble",
                            "Input 1 (data matrix) must be a real, full double array."));
  }
}

TEST_F(LinkScaledSqnormsGateway, ReportsScratchThatCannotBeAllocated) {
  // 2^45 rows (2^31 in a 32-bit build): the output is 0 x 1, but the difference vector needs
  // 2^45 (2^31) doubles.
  const std::uint64_t rows = kNarrowBuild ? std::uint64_t{1} << 31 : std::uint64_t{1} << 45;
  // No columns, hence no elements to store. The empty index vectors have equal lengths, so no
  // earlier check stops the call before the scratch is requested.
  const Array tall = doubles(static_cast<std::size_t>(rows), 0);
  // Scratch grows with the number of rows, not of pairs, so the request fails even though there is
  // no pair to compute.
  EXPECT_TRUE(failed_with(kernel->call(1, {tall.get(), none.get(), none.get(), none.get()}),
                          "link_scaled_sqnorms:outOfMemory", "Out of memory."));
}

}  // namespace
