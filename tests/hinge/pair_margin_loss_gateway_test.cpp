// pair_margin_loss and pair_margin_loss_slopes through the test host.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <utility>

#include "tests/support/bits.h"
#include "tests/support/gateway_testing.h"

namespace {

using namespace gateway_testing;
using test_host::doubles;
using test_host::scalar;
using testing_bits::bits;

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// The tests pass this one small problem to both kernels, whole or with a single input swapped for
// a bad one, so a failure can be traced to that input. A margin m is a squared distance minus its
// threshold. It costs 0.5 - m up to 0, half the square of 1 - m between 0 and 1, and nothing from
// 1 on. The four margins therefore cost 0.125, 5.5, 0.75 and 0, which add up to 6.375.
class PairMarginGateways : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so both kernels are opened again and the arrays
  // start from these values every time.
  std::unique_ptr<Deliverable> loss = open("pair_margin_loss");
  std::unique_ptr<Deliverable> grouped = open("pair_margin_loss_slopes");
  // Columns (0, 0), (1, 0), (3, 4); margins 0.5, -5, -0.25, 23.
  Array X = doubles(2, 3, {0, 0, 1, 0, 3, 4});
  // Each column is one pair of 1-based column numbers of X: (1, 2), (1, 3), (2, 2), (1, 3). The
  // number of columns sets how many thresholds and group indices are needed.
  Array P = doubles(2, 4, {1, 2, 1, 3, 2, 2, 1, 3});
  Array T = doubles(4, 1, {0.5, 30, 0.25, 2});
  // Entry i picks the column of the weight matrix that pair i writes into, so pair 1 puts its
  // weight in row 1, column 2.
  Array G = doubles(1, 4, {2, 1, 2, 1});
  // The column that receives the slopes of all writing pairs. It equals the group count k here, so
  // it is the last valid one.
  Array c = scalar(3);
  Array k = scalar(3);

  // Keeps X fixed and leaves the other five inputs open. The pointers are borrowed, so the
  // caller's arrays must outlive the call.
  CallResult call_grouped(int nlhs, const mxArray* pairs, const mxArray* thresholds,
                          const mxArray* groups, const mxArray* column,
                          const mxArray* count) const {
    return grouped->call(nlhs, {X.get(), pairs, thresholds, groups, column, count});
  }
};

// The argument lists here are the ones that succeed in the worked example, so they are valid
// before the frame checks vary anything.
TEST_F(PairMarginGateways, Frame) {
  expect_frame(*loss, {"pair_margin_loss", "Exactly Three input arguments required.", 1},
               {X.get(), P.get(), T.get()});
  expect_frame(*grouped, {"pair_margin_loss_slopes", "Exactly Six input arguments required.", 3},
               {X.get(), P.get(), T.get(), G.get(), c.get(), k.get()});
}

TEST_F(PairMarginGateways, TheWorkedExample) {
  CallResult result = loss->call(1, {X.get(), P.get(), T.get()});
  ASSERT_TRUE(succeeded(result));
  const mxArray* L = result.outputs[0].get();
  EXPECT_EQ(test_host::rows(L), 1u);
  EXPECT_EQ(test_host::cols(L), 1u);
  // Plain equality is enough because 0.125, 5.5, 0.75 and their sum are exact in binary.
  EXPECT_EQ(test_host::values(L), std::vector<double>{6.375});

  result = grouped->call(3, {X.get(), P.get(), T.get(), G.get(), c.get(), k.get()});
  ASSERT_TRUE(succeeded(result));
  EXPECT_EQ(test_host::values(result.outputs[0].get()), std::vector<double>{6.375});
  // One row per pair and one column per group, for weights and slopes alike.
  for (int slot : {1, 2}) {
    EXPECT_EQ(test_host::rows(result.outputs[slot].get()), 4u);
    EXPECT_EQ(test_host::cols(result.outputs[slot].get()), 3u);
  }
  // Column-major, so the weight 0.5 at row 1, column 2 is element 4 counted from 0. Comparing bits
  // also tells +0.0 from -0.0, which == would not.
  EXPECT_EQ(bits(test_host::values(result.outputs[1].get())),
            bits(std::vector<double>{0, 1, 0, 0, 0.5, 0, 1, 0, 0, 0, 0, 0}));
  EXPECT_EQ(bits(test_host::values(result.outputs[2].get())),
            bits(std::vector<double>{0, 0, 0, 0, 0, 0, 0, 0, -0.5, -1, -1, 0}));
}

TEST_F(PairMarginGateways, FewerRequestedOutputsLeaveTheOtherSlotsAlone) {
  // Zero requested outputs still yield one, the loss, hence the max with 1 below.
  for (int nlhs : {0, 1, 2}) {
    const CallResult result =
        grouped->call(nlhs, {X.get(), P.get(), T.get(), G.get(), c.get(), k.get()});
    ASSERT_TRUE(succeeded(result)) << nlhs;  // also: nothing written past the given slots
    ASSERT_EQ(result.outputs.size(), static_cast<std::size_t>(std::max(nlhs, 1)));
    EXPECT_EQ(test_host::values(result.outputs[0].get()), std::vector<double>{6.375});
  }
}

TEST_F(PairMarginGateways, EmptyAndAllFlat) {
  // Two rows and no columns mean zero pairs, so thresholds and groups may be empty as well.
  const Array no_pairs = doubles(2, 0);
  const Array none = doubles(0, 0);
  CallResult result = loss->call(1, {X.get(), no_pairs.get(), none.get()});
  ASSERT_TRUE(succeeded(result));
  EXPECT_EQ(bits(test_host::values(result.outputs[0].get())), bits(std::vector<double>{0.0}));
  result = call_grouped(3, no_pairs.get(), none.get(), none.get(), c.get(), k.get());
  ASSERT_TRUE(succeeded(result));
  // The matrices keep their group columns without any pairs: 0 x 3, not 0 x 0.
  EXPECT_EQ(test_host::rows(result.outputs[1].get()), 0u);
  EXPECT_EQ(test_host::cols(result.outputs[1].get()), 3u);

  // Every pair flat: no groups, any slope column and any group index.
  const Array far = doubles(1, 4, {0, 24, -1, -3});  // margins 1, 1, 1, 28
  // None of these is a usable index. The call succeeds only because a group index is checked when
  // its pair is about to write, and no pair here does.
  const Array odd_groups = doubles(1, 4, {kNaN, 0, -3, 9});
  const Array zero = scalar(0);
  // Finite but outside every possible range. As with the groups, that matters only once a pair
  // writes.
  const Array negative_column = scalar(-4.5);
  result = call_grouped(3, P.get(), far.get(), odd_groups.get(), negative_column.get(), zero.get());
  ASSERT_TRUE(succeeded(result));
  EXPECT_EQ(bits(test_host::values(result.outputs[0].get())), bits(std::vector<double>{0.0}));
  // Four pairs and a group count of 0 give a 4 x 0 matrix.
  EXPECT_EQ(test_host::rows(result.outputs[2].get()), 4u);
  EXPECT_EQ(test_host::cols(result.outputs[2].get()), 0u);
}

TEST_F(PairMarginGateways, TheLossIsTheFirstOutputOfTheGroupedKernel) {
  // Two pairs beyond their bounds, a NaN threshold and two quadratic margins.
  const Array X8 = doubles(4, 3, {1, 2, 3, 4, 0, 0, 0, 0, 1, 2, 3.5, 4});
  // Pairs (1, 2) and (2, 1) have distance 30 and margins 1.5 and 29.999, both flat. Pair (1, 3)
  // has 0.25 - 0.1 = 0.15 and pair (3, 3) has 0 + 0.2 = 0.2, so these two make up the whole loss,
  // about 0.681.
  const Array P8 = doubles(2, 5, {1, 2, 1, 3, 2, 3, 3, 3, 2, 1});
  const Array T8 = doubles(5, 1, {28.5, 0.1, kNaN, -0.2, 1e-3});
  const Array G8 = doubles(5, 1, {1, 1, 1, 1, 1});
  const Array one = scalar(1);
  const CallResult first = loss->call(1, {X8.get(), P8.get(), T8.get()});
  const CallResult all =
      grouped->call(1, {X8.get(), P8.get(), T8.get(), G8.get(), one.get(), one.get()});
  ASSERT_TRUE(succeeded(first));
  ASSERT_TRUE(succeeded(all));
  // Both kernels must add the same terms in the same order, since a different rounding anywhere
  // would show in the bits.
  EXPECT_EQ(bits(test_host::values(first.outputs[0].get())),
            bits(test_host::values(all.outputs[0].get())));
  // Guards the comparison above against passing on two zeros.
  EXPECT_GT(test_host::values(first.outputs[0].get())[0], 0.0);
}

TEST_F(PairMarginGateways, RejectsBadPairsAndThresholds) {
  const std::pair<const Deliverable*, std::string> kernels[] = {
      {loss.get(), "pair_margin_loss"}, {grouped.get(), "pair_margin_loss_slopes"}};
  // Gives both kernels one call shape. The loss kernel takes three inputs, so the groups are
  // dropped for it, while the grouped one also gets the valid column and count.
  const auto call = [&](const Deliverable* kernel, const mxArray* data, const mxArray* pairs,
                        const mxArray* thresholds, const mxArray* groups) {
    if (kernel == loss.get()) {
      return kernel->call(1, {data, pairs, thresholds});
    }
    return kernel->call(3, {data, pairs, thresholds, groups, c.get(), k.get()});
  };
  // Four columns announce four pairs, which need 8 values, but one row holds only 4.
  const Array short_pairs = doubles(1, 4, {1, 2, 1, 3});
  const Array three = doubles(3, 1, {1, 1, 1});
  // The element count is right, so only the numeric class can cause the rejection. It serves as
  // thresholds and later as group indices.
  const Array single = test_host::numeric(mxSINGLE_CLASS, 4, 1, {1, 1, 1, 1});
  const Array sparse = test_host::sparse_doubles(2, 4, {1, 2});
  // The real parts equal X and a single imaginary part is nonzero, so the array must be refused
  // for being complex, not for its values.
  const Array complex = test_host::complex_doubles(2, 3, {0, 0, 1, 0, 3, 4}, {0, 0, 0, 0, 0, 1});
  for (const auto& kernel : kernels) {
    SCOPED_TRACE(kernel.second);
    const Deliverable* d = kernel.first;
    // 0.5 fails because its integer part is 0, and 4.0 because X has three columns. NaN, the
    // infinities and 1e300 have no integer value that could serve as an index.
    for (double bad : {0.0, 0.5, 4.0, -1.0, kNaN, kInf, -kInf, 1e300}) {
      // The bad value is the second index of pair 3, with valid pairs on both sides of it.
      const Array pairs = doubles(2, 4, {1, 2, 1, 3, 2, bad, 1, 3});
      EXPECT_TRUE(failed_with(call(d, X.get(), pairs.get(), T.get(), G.get()),
                              kernel.second + ":indexOutOfRange"))
          << bad;
    }
    EXPECT_TRUE(failed_with(call(d, X.get(), short_pairs.get(), T.get(), G.get()),
                            kernel.second + ":tooFewElements",
                            "Input 2 (pair matrix) holds 4 values; 8 are needed."));
    EXPECT_TRUE(failed_with(call(d, X.get(), P.get(), three.get(), G.get()),
                            kernel.second + ":tooFewElements",
                            "Input 3 (thresholds) holds 3 values; 4 are needed."));
    EXPECT_TRUE(failed_with(call(d, X.get(), P.get(), single.get(), G.get()),
                            kernel.second + ":notRealDouble",
                            "Input 3 (thresholds) must be a real, full double array."));
    EXPECT_TRUE(failed_with(call(d, X.get(), sparse.get(), T.get(), G.get()),
                            kernel.second + ":notRealDouble",
                            "Input 2 (pair matrix) must be a real, full double array."));
    EXPECT_TRUE(failed_with(call(d, complex.get(), P.get(), T.get(), G.get()),
                            kernel.second + ":notRealDouble",
                            "Input 1 (data matrix) must be a real, full double array."));
  }
  // Only the grouped kernel has a fourth input, so these two checks stand outside the loop.
  EXPECT_TRUE(failed_with(call(grouped.get(), X.get(), P.get(), T.get(), three.get()),
                          "pair_margin_loss_slopes:tooFewElements",
                          "Input 4 (group indices) holds 3 values; 4 are needed."));
  EXPECT_TRUE(failed_with(call(grouped.get(), X.get(), P.get(), T.get(), single.get()),
                          "pair_margin_loss_slopes:notRealDouble",
                          "Input 4 (group indices) must be a real, full double array."));
}

TEST_F(PairMarginGateways, RejectsSlopeColumnsAndGroupCountsWithoutAnIntegerPart) {
  const std::string id = "pair_margin_loss_slopes:";
  // Finite columns such as -1 are missing here because they are refused only when a pair writes. A
  // column that is not finite is refused at once.
  for (double bad : {kNaN, kInf, -kInf}) {
    const Array column = scalar(bad);
    EXPECT_TRUE(failed_with(call_grouped(3, P.get(), T.get(), G.get(), column.get(), k.get()),
                            id + "scalarOutOfRange"))
        << bad;
  }
  const Array nan_column = scalar(kNaN);
  EXPECT_TRUE(failed_with(call_grouped(3, P.get(), T.get(), G.get(), nan_column.get(), k.get()),
                          id + "scalarOutOfRange",
                          "Input 5 (slope column) is nan; it must be finite."));
  // The count sizes the output matrices, so negative and huge values are refused too, whether or
  // not a pair writes.
  for (double bad : {kNaN, kInf, -kInf, -1.0, 1e300}) {
    const Array count = scalar(bad);
    EXPECT_TRUE(failed_with(call_grouped(3, P.get(), T.get(), G.get(), c.get(), count.get()),
                            id + "scalarOutOfRange"))
        << bad;
  }
  const Array empty = doubles(0, 0);
  // Holds the valid value 3, so only its sparse storage can be the reason for the error.
  const Array sparse = test_host::sparse_doubles(1, 1, {3});
  for (const mxArray* bad : {empty.get(), sparse.get()}) {
    EXPECT_TRUE(failed_with(call_grouped(3, P.get(), T.get(), G.get(), bad, k.get()),
                            id + "notRealScalar",
                            "Input 5 (slope column) must be a real numeric scalar."));
    EXPECT_TRUE(failed_with(call_grouped(3, P.get(), T.get(), G.get(), c.get(), bad),
                            id + "notRealScalar",
                            "Input 6 (group count) must be a real numeric scalar."));
  }
  // Scalars of other numeric classes are read by value.
  const Array int_column = test_host::numeric(mxINT8_CLASS, 1, 1, {3});
  const Array int_count = test_host::numeric(mxUINT16_CLASS, 1, 1, {3});
  EXPECT_TRUE(
      succeeded(call_grouped(3, P.get(), T.get(), G.get(), int_column.get(), int_count.get())));
  // Matrices that could not be addressed: 4 pairs times 2^58 groups (a group count a 32-bit
  // build does not take at all).
  const Array huge = scalar(288230376151711744.0);
  // 4 x 2^58 values are 2^60 doubles of 8 bytes, or 2^63 bytes, one more than a signed 64-bit size
  // can hold.
  const CallResult too_large = call_grouped(3, P.get(), T.get(), G.get(), c.get(), huge.get());
  if (kNarrowBuild) {
    EXPECT_TRUE(failed_with(too_large, id + "scalarOutOfRange"));
  } else {
    EXPECT_TRUE(failed_with(too_large, id + "tooLarge",
                            "The weight matrix would hold 4 x 288230376151711744 values, more "
                            "than can be addressed."));
  }
}

TEST_F(PairMarginGateways, RejectsAWritingPairOutsideTheMatrices) {
  const std::string id = "pair_margin_loss_slopes:";
  // Pair 1 (margin 0.5) writes into group 4 of 3.
  const Array groups = doubles(1, 4, {4, 1, 2, 1});
  // The message counts elements and pairs from 1, as the caller does, and names the valid range
  // 1..3.
  EXPECT_TRUE(failed_with(call_grouped(3, P.get(), T.get(), groups.get(), c.get(), k.get()),
                          id + "indexOutOfRange",
                          "Input 4 (group indices) element 1 is 4, not an index in 1..3; pair 1 "
                          "is not flat and writes its weight there."));
  // Pair 4 (margin 23) is flat: its group index is never used.
  const Array flat_groups = doubles(1, 4, {2, 1, 2, kNaN});
  EXPECT_TRUE(succeeded(call_grouped(3, P.get(), T.get(), flat_groups.get(), c.get(), k.get())));
  // Slope column 4 of 3, or 0.5 whose integer part is 0.
  for (double bad : {4.0, 0.5, -2.0}) {
    // Only the loss is requested here, yet the column is still checked, so asking for fewer
    // outputs does not relax the rules.
    const Array column = scalar(bad);
    EXPECT_TRUE(failed_with(call_grouped(1, P.get(), T.get(), G.get(), column.get(), k.get()),
                            id + "scalarOutOfRange"))
        << bad;
  }
  const Array column = scalar(4);
  EXPECT_TRUE(failed_with(call_grouped(3, P.get(), T.get(), G.get(), column.get(), k.get()),
                          id + "scalarOutOfRange",
                          "Input 5 (slope column) is 4; its integer part must lie in 1..3, since "
                          "pair 1 is not flat and writes its slope there."));
  // No groups while pair 1 writes.
  const Array zero = scalar(0);
  // With no groups, both the group index 2 and the slope column 3 lie outside. The error names the
  // group, so that check comes first.
  EXPECT_TRUE(failed_with(call_grouped(3, P.get(), T.get(), G.get(), c.get(), zero.get()),
                          id + "indexOutOfRange"));
}

}  // namespace
