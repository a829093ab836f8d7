/*
 * Calls the link_rank1_sum kernel through host arrays and checks what a caller sees: the shape and
 * values of the result, or the exact error identifier and message. A fixture opens the kernel and
 * holds a small valid call; the tests swap one input at a time for an odd or invalid one. Many
 * cases turn on one distinction: the first index of a pair selects a column and a weight, the
 * second just a column. The last test also changes the host's storage limit and has to restore it.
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

// GoogleTest builds a new fixture for every test, so the kernel is opened afresh and no test sees
// arrays changed by another.
class LinkRank1SumGateway : public ::testing::Test {
 protected:
  std::unique_ptr<Deliverable> kernel = open("link_rank1_sum");
  // Columns (1, 2) and (4, 6), point weights (0.5, 10).
  Array X = doubles(2, 2, {1, 2, 4, 6});
  // Being unequal, the weights reveal which point of a pair supplied its weight.
  Array weights = doubles(1, 2, {0.5, 10});
  Array pair = doubles(2, 1, {1, 2});
  // A 0 x 0 array, passed as weights where the kernel must manage without reading any.
  Array none = doubles(0, 0);

  // Lays the flat list out as a 2 x K matrix, one pair per column: {1, 2, 2, 1} means (1, 2) and
  // (2, 1). P must outlive the kernel call, which takes a bare pointer to it.
  CallResult call(const std::vector<double>& pairs) const {
    const Array P = doubles(2, pairs.size() / 2, pairs);
    return kernel->call(1, {X.get(), P.get(), weights.get()});
  }
};

TEST_F(LinkRank1SumGateway, Frame) {
  expect_frame(*kernel, {"link_rank1_sum", "Exactly three input arguments required.", 1},
               {X.get(), pair.get(), weights.get()});
}

// The third case holds both pairs of the first two, so its result is their sum: 4.5 + 90 = 94.5, 6
// + 120 = 126, 8 + 160 = 168.
TEST_F(LinkRank1SumGateway, WorkedExamplesAsRows) {
  const struct {
    std::vector<double> pairs;
    std::vector<double> expected;
  } cases[] = {
      {{1, 2}, {4.5, 6, 6, 8}},
      {{2, 1}, {90, 120, 120, 160}},
      {{1, 2, 2, 1}, {94.5, 126, 126, 168}},
  };
  for (const auto& c : cases) {
    const CallResult result = call(c.pairs);
    ASSERT_TRUE(succeeded(result));
    const mxArray* S = result.outputs[0].get();
    EXPECT_EQ(test_host::class_of(S), mxDOUBLE_CLASS);
    EXPECT_FALSE(test_host::is_complex(S));
    // The 2 x 2 sum comes back flattened to 1 x 4, not as a square matrix.
    EXPECT_EQ(test_host::rows(S), 1u);
    EXPECT_EQ(test_host::cols(S), 4u);
    EXPECT_EQ(test_host::values(S), c.expected);
  }
}

TEST_F(LinkRank1SumGateway, EmptyShapesLeaveTheWeightsUnread) {
  const Array no_pairs = doubles(2, 0);
  CallResult result = kernel->call(1, {X.get(), no_pairs.get(), none.get()});
  ASSERT_TRUE(succeeded(result));
  EXPECT_EQ(test_host::rows(result.outputs[0].get()), 1u);
  EXPECT_EQ(bits(test_host::values(result.outputs[0].get())),
            bits(std::vector<double>{0, 0, 0, 0}));

  // No rows: no weight is read, so neither their count nor the weight form of a first index
  // in (0, 1) matters.
  const Array no_rows = doubles(0, 2);
  const Array pairs = doubles(2, 2, {2, 1, 0.5, 2});
  result = kernel->call(1, {no_rows.get(), pairs.get(), none.get()});
  ASSERT_TRUE(succeeded(result));
  EXPECT_EQ(test_host::rows(result.outputs[0].get()), 1u);
  // M * M is 0 columns, yet the result keeps its one row.
  EXPECT_EQ(test_host::cols(result.outputs[0].get()), 0u);
}

// The data have two columns. 3.5 truncates to 3, one too many; -0.5 and 0 fall below the first
// column; NaN, the infinities and 1e300 have no usable integer value, so they must be refused
// before conversion.
TEST_F(LinkRank1SumGateway, RejectsIndicesOutsideTheColumns) {
  for (double bad : {0.0, -0.5, 3.0, 3.5, kNaN, kInf, -kInf, 1e300}) {
    // A valid pair comes first, so a check that stopped after one pair would miss the bad value.
    EXPECT_TRUE(failed_with(call({1, 2, bad, 1}), "link_rank1_sum:indexOutOfRange"))
        << "first index " << bad;
    EXPECT_TRUE(failed_with(call({1, 2, 1, bad}), "link_rank1_sum:indexOutOfRange"))
        << "second index " << bad;
  }
  // The message counts elements through the whole matrix from 1, so the second index of the second
  // pair is element 4.
  EXPECT_TRUE(failed_with(call({1, 2, 2, 5}), "link_rank1_sum:indexOutOfRange",
                          "Input 2 (pair matrix) element 4 is 5, not an index in 1..2."));
}

TEST_F(LinkRank1SumGateway, AFirstIndexBelowOneWouldReadBeforeTheWeights) {
  // 0.5 selects the first column, trunc(0.5 - 1.0) = 0, but weight position trunc(0.5) - 1 = -1.
  EXPECT_TRUE(failed_with(call({1, 2, 0.5, 2}), "link_rank1_sum:indexOutOfRange",
                          "Input 2 (pair matrix) element 3 is 0.5, not an index in 1..2."));
  // As a second index it reads no weight and selects the first column.
  const CallResult result = call({2, 0.5});
  ASSERT_TRUE(succeeded(result));
  // The same result as for (2, 1): 0.5 selects column 1, and point 2 supplies the weight 10.
  EXPECT_EQ(test_host::values(result.outputs[0].get()), (std::vector<double>{90, 120, 120, 160}));
}

// The number of weights needed is the largest first index after truncation, whatever the second
// indices are.
TEST_F(LinkRank1SumGateway, RejectsWeightsShorterThanTheLargestFirstIndex) {
  const Array X3 = doubles(1, 3, {0, 1, 3});
  const Array two_weights = doubles(2, 1, {1, 10});
  const Array first_within = doubles(2, 2, {1, 3, 2, 3});
  const CallResult result = kernel->call(1, {X3.get(), first_within.get(), two_weights.get()});
  ASSERT_TRUE(succeeded(result)) << "3 as a second index reads no weight";
  // (0 - 3)^2 * 1 + (1 - 3)^2 * 10 = 9 + 40 = 49.
  EXPECT_EQ(test_host::values(result.outputs[0].get()), (std::vector<double>{49}));
  // 3.7 truncates to 3, so a third weight is needed although the first pair would do with one.
  const Array first_beyond = doubles(2, 2, {1, 3, 3.7, 1});
  EXPECT_TRUE(failed_with(kernel->call(1, {X3.get(), first_beyond.get(), two_weights.get()}),
                          "link_rank1_sum:tooFewElements",
                          "Input 3 (point weights) holds 2 values; 3 are needed."));
}

// The number of columns sets the number of pairs: a 1 x 3 matrix claims three pairs, hence 6
// values, but holds 3.
TEST_F(LinkRank1SumGateway, RejectsAPairMatrixShorterThanItsPairs) {
  const Array flat = doubles(1, 3, {1, 2, 1});
  EXPECT_TRUE(failed_with(kernel->call(1, {X.get(), flat.get(), weights.get()}),
                          "link_rank1_sum:tooFewElements",
                          "Input 2 (pair matrix) holds 3 values; 6 are needed."));
  // One column is one pair, read from the first two values. The surplus 99 is no valid column, and
  // the call still succeeds.
  const Array tall = doubles(3, 1, {1, 2, 99});
  EXPECT_TRUE(succeeded(kernel->call(1, {X.get(), tall.get(), weights.get()})));
}

TEST_F(LinkRank1SumGateway, RejectsInputsThatAreNotRealFullDoubles) {
  const Array as_single = test_host::numeric(mxSINGLE_CLASS, 2, 1, {1, 2});
  const Array as_int = test_host::numeric(mxINT32_CLASS, 2, 1, {1, 2});
  const Array as_complex = test_host::complex_doubles(2, 1, {1, 2}, {0, 1});
  const Array as_sparse = test_host::sparse_doubles(2, 1, {1, 2});
  const Array as_logical = test_host::logical(2, 1, {true, true});
  // Every unsuitable array is tried as pair matrix and as weights, with the other inputs valid, so
  // the message must name the right input.
  for (const mxArray* bad :
       {as_single.get(), as_int.get(), as_complex.get(), as_sparse.get(), as_logical.get()}) {
    EXPECT_TRUE(failed_with(kernel->call(1, {X.get(), bad, weights.get()}),
                            "link_rank1_sum:notRealDouble",
                            "Input 2 (pair matrix) must be a real, full double array."));
    EXPECT_TRUE(failed_with(kernel->call(1, {X.get(), pair.get(), bad}),
                            "link_rank1_sum:notRealDouble",
                            "Input 3 (point weights) must be a real, full double array."));
  }
  const Array X_complex = test_host::complex_doubles(2, 2, {1, 2, 4, 6}, {});
  const Array X_sparse = test_host::sparse_doubles(2, 2, {1, 6});
  for (const mxArray* data : {X_complex.get(), X_sparse.get()}) {
    EXPECT_TRUE(failed_with(kernel->call(1, {data, pair.get(), weights.get()}),
                            "link_rank1_sum:notRealDouble",
                            "Input 1 (data matrix) must be a real, full double array."));
  }
}

// Separates two refusals: tooLarge, when the size of the result cannot be represented, and
// outOfMemory, when it can but the host cannot supply it.
TEST_F(LinkRank1SumGateway, RejectsASumTooLargeToHold) {
  const Array no_pairs = doubles(2, 0);
  // M * M beyond 64 bits, or beyond what a 32-bit build can address.
  const std::uint64_t rows = kNarrowBuild ? std::uint64_t{1} << 16 : std::uint64_t{1} << 32;
  // With no columns the array has no elements, so a huge row count costs no storage.
  const Array huge = doubles(static_cast<std::size_t>(rows), 0);
  EXPECT_TRUE(failed_with(kernel->call(1, {huge.get(), no_pairs.get(), none.get()}),
                          "link_rank1_sum:tooLarge"));
  // M * M is 2^56 values, or 2^59 bytes: representable in 64 bits, but not to be had.
  const Array large = doubles(std::size_t{1} << 28, 0);
  EXPECT_TRUE(failed_with(kernel->call(1, {large.get(), no_pairs.get(), none.get()}),
                          kNarrowBuild ? "link_rank1_sum:tooLarge" : "link_rank1_sum:outOfMemory"));
  // 65536 rows and one pair: 2^32 values, which a 32-bit size would cut to none. A 64-bit build
  // asks the host, here out of memory. The next call works.
  test_host::set_storage_limit(std::size_t{1} << 30);
  // The input itself is just 2^17 values and fits under the limit; its 2^32-value result does not.
  const Array tall = doubles(65536, 2);
  EXPECT_TRUE(failed_with(kernel->call(1, {tall.get(), pair.get(), weights.get()}),
                          kNarrowBuild ? "link_rank1_sum:tooLarge" : "link_rank1_sum:outOfMemory"));
  // The checks above are EXPECT, not ASSERT, so a failure there still reaches this reset and does
  // not leave the limit in force.
  test_host::set_storage_limit(std::numeric_limits<std::size_t>::max());
  EXPECT_TRUE(succeeded(kernel->call(1, {X.get(), pair.get(), weights.get()})));
}

}  // namespace
