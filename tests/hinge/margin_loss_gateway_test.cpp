// margin_loss, margin_loss_split and margin_loss_slopes through the test host: how each
// counts its margins, the shapes of its outputs, and the inputs each rejects.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <utility>

#include "tests/support/bits.h"
#include "tests/support/gateway_testing.h"

namespace {

using namespace gateway_testing;
using test_host::doubles;
using testing_bits::bits;

// As a margin, NaN counts as flat: it adds nothing to the loss and gets weight 0. Were it to reach
// a total, the comparisons with finite totals below would fail.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const std::vector<double> kExample = {-1.0, 0.25, 2.0, kNaN};

// GoogleTest builds a new fixture for each test, so the three kernels are opened anew each time.
// The fixture owns them, and the tests only borrow raw pointers.
class MarginGateways : public ::testing::Test {
 protected:
  std::unique_ptr<Deliverable> loss = open("margin_loss");
  std::unique_ptr<Deliverable> split = open("margin_loss_split");
  std::unique_ptr<Deliverable> slopes = open("margin_loss_slopes");
};

// Compares bits, so -0.0 in place of 0.0 fails. An empty expectation demands a 0 x 1 array, not 0
// x 0. The ASSERT on null leaves only this helper; the calling test goes on.
void expect_column(const mxArray* array, const std::vector<double>& expected) {
  ASSERT_NE(array, nullptr);
  EXPECT_EQ(test_host::rows(array), expected.size());
  EXPECT_EQ(test_host::cols(array), 1u);
  EXPECT_EQ(bits(test_host::values(array)), bits(expected));
}

TEST_F(MarginGateways, Frame) {
  const Array m = doubles(1, 2, {0.5, -1});
  // The trailing number is the most outputs the kernel gives: 1, 3 and 2. The last argument is an
  // input list the kernel accepts.
  expect_frame(*loss, {"margin_loss", "Exactly One input arguments required.", 1}, {m.get()});
  expect_frame(*split, {"margin_loss_split", "Exactly One input arguments required.", 3},
               {m.get()});
  expect_frame(*slopes, {"margin_loss_slopes", "Exactly One input arguments required.", 2},
               {m.get()});
}

TEST_F(MarginGateways, MarginLossCountsRows) {
  const Array column = doubles(4, 1, kExample);
  const Array row = doubles(1, 4, kExample);
  // 3 x 2: only the first column, 0.5, -1 and 0.25, is read.
  const Array matrix = doubles(3, 2, {0.5, -1, 0.25, -100, -100, -100});
  // The row has one row, so only -1 is read: 1.5. The matrix has three: 0.125 + 1.5 + 0.28125 =
  // 1.90625. A -100 read by mistake would add 100.5.
  const struct {
    const mxArray* margins;
    double total;
  } cases[] = {{column.get(), 1.78125}, {row.get(), 1.5}, {matrix.get(), 1.90625}};
  for (const auto& c : cases) {
    // A call with no requested outputs still fills the first slot, so both counts are checked
    // alike.
    for (int nlhs : {0, 1}) {
      const CallResult result = loss->call(nlhs, {c.margins});
      ASSERT_TRUE(succeeded(result));
      const mxArray* L = result.outputs[0].get();
      EXPECT_EQ(test_host::rows(L), 1u);
      EXPECT_EQ(test_host::cols(L), 1u);
      // Exact equality is fair here, since these sums of small binary fractions have no rounding.
      EXPECT_EQ(test_host::values(L), std::vector<double>{c.total});
    }
  }
}

TEST_F(MarginGateways, SplitAndSlopesCountColumns) {
  const Array row = doubles(1, 4, kExample);
  const Array column = doubles(4, 1, kExample);
  // 2 x 3: the first three values in storage order, down the first column and on.
  const Array matrix = doubles(2, 3, {-1, 0.25, 2, -100, -100, -100});
  // The count is the number of columns: 4, 1 and 3. It also sets the length of the weights, so the
  // column input yields a single weight. A weight is 1 on the linear part, 1 - m on the quadratic
  // part (0.75 at 0.25) and 0 where flat.
  const struct {
    const mxArray* margins;
    double total;
    std::vector<double> weights;
  } cases[] = {
      {row.get(), 1.78125, {1, 0.75, 0, 0}},
      {column.get(), 1.5, {1}},
      {matrix.get(), 1.78125, {1, 0.75, 0}},
  };
  for (const auto& c : cases) {
    std::vector<double> negated;
    for (double w : c.weights) {
      // Negating 0.0 would give -0.0, which the bitwise comparison in expect_column tells from the
      // +0.0 expected for flat margins.
      negated.push_back(w == 0.0 ? 0.0 : -w);
    }
    CallResult result = split->call(3, {c.margins});
    ASSERT_TRUE(succeeded(result));
    EXPECT_EQ(test_host::values(result.outputs[0].get()), std::vector<double>{c.total});
    expect_column(result.outputs[1].get(), c.weights);
    expect_column(result.outputs[2].get(), negated);

    result = slopes->call(2, {c.margins});
    ASSERT_TRUE(succeeded(result));
    EXPECT_EQ(test_host::values(result.outputs[0].get()), std::vector<double>{c.total});
    // The second output here is the weights, with the same sign as the second output of
    // margin_loss_split, not the negated third one.
    expect_column(result.outputs[1].get(), c.weights);
  }
}

TEST_F(MarginGateways, FewerRequestedOutputsLeaveTheOtherSlotsAlone) {
  const Array row = doubles(1, 4, kExample);
  for (const Deliverable* kernel : {split.get(), slopes.get()}) {
    // Two outputs are all that margin_loss_slopes has, but one fewer than margin_loss_split can
    // give.
    for (int nlhs : {0, 1, 2}) {
      const CallResult result = kernel->call(nlhs, {row.get()});
      ASSERT_TRUE(succeeded(result)) << nlhs;  // also: nothing written past the given slots
      ASSERT_EQ(result.outputs.size(), static_cast<std::size_t>(std::max(nlhs, 1)));
      EXPECT_EQ(test_host::values(result.outputs[0].get()), std::vector<double>{1.78125});
    }
  }
}

TEST_F(MarginGateways, EmptyInputs) {
  // margin_loss reads no margins from 0 rows, the others none from 0 columns.
  for (const auto& shape : {std::pair<int, int>{0, 0}, {0, 1}, {0, 3}}) {
    const Array m = doubles(shape.first, shape.second);
    const CallResult result = loss->call(1, {m.get()});
    ASSERT_TRUE(succeeded(result));
    // Comparing bits makes the empty sum +0.0, not -0.0.
    EXPECT_EQ(bits(test_host::values(result.outputs[0].get())), bits(std::vector<double>{0.0}));
  }
  for (const auto& shape : {std::pair<int, int>{0, 0}, {1, 0}, {3, 0}}) {
    const Array m = doubles(shape.first, shape.second);
    CallResult result = split->call(3, {m.get()});
    ASSERT_TRUE(succeeded(result));
    EXPECT_EQ(bits(test_host::values(result.outputs[0].get())), bits(std::vector<double>{0.0}));
    expect_column(result.outputs[1].get(), {});
    expect_column(result.outputs[2].get(), {});
    result = slopes->call(2, {m.get()});
    ASSERT_TRUE(succeeded(result));
    expect_column(result.outputs[1].get(), {});
  }
}

TEST_F(MarginGateways, RejectsACountOfMarginsTheArrayDoesNotHold) {
  // The counted dimension is 3 while the array holds no elements, so the count alone would lead to
  // reads past the end. The same shapes transposed are valid empty inputs above.
  const Array rows_only = doubles(3, 0);
  EXPECT_TRUE(failed_with(loss->call(1, {rows_only.get()}), "margin_loss:tooFewElements",
                          "Input 1 (margins) holds 0 values; 3 are needed."));
  const Array columns_only = doubles(0, 3);
  EXPECT_TRUE(failed_with(split->call(3, {columns_only.get()}), "margin_loss_split:tooFewElements",
                          "Input 1 (margins) holds 0 values; 3 are needed."));
  EXPECT_TRUE(failed_with(slopes->call(2, {columns_only.get()}),
                          "margin_loss_slopes:tooFewElements",
                          "Input 1 (margins) holds 0 values; 3 are needed."));
}

TEST_F(MarginGateways, RejectsComplexAndSparseMargins) {
  const Array complex = test_host::complex_doubles(1, 2, {0.5, -1}, {0, 1});
  const Array sparse = test_host::sparse_doubles(4, 4, {0.5});
  const std::pair<const Deliverable*, std::string> kernels[] = {
      {loss.get(), "margin_loss"},
      {split.get(), "margin_loss_split"},
      {slopes.get(), "margin_loss_slopes"}};
  // One output is within the limit of each kernel, so the output count cannot be what fails.
  for (const auto& kernel : kernels) {
    for (const mxArray* m : {complex.get(), sparse.get()}) {
      EXPECT_TRUE(failed_with(kernel.first->call(1, {m}), kernel.second + ":notRealDouble",
                              "Input 1 (margins) must be a real, full double array."));
    }
  }
}

}  // namespace
