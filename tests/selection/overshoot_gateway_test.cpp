#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "tests/support/bits.h"
#include "tests/support/gateway_testing.h"

namespace {

using namespace gateway_testing;
using test_host::doubles;

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
const char* const kDimensionMessage =
    "2nd dimension of 2nd vector must equal 1st dimension of 1st input\n";

// The two kernels take the same inputs; the value matrix has one column per column of the
// anchor matrix for the one and one per anchor row for the other.
struct Pairing {
  std::string kernel;
  bool columnwise;
  std::vector<double> example_values;  // 2 x value_columns(2, 3), with A and R of the fixture
  std::vector<double> example_totals;
};

void PrintTo(const Pairing& pairing, std::ostream* os) { *os << pairing.kernel; }

class OvershootGateway : public ::testing::TestWithParam<Pairing> {
 protected:
  std::string id(const char* reason) const { return GetParam().kernel + ":" + reason; }
  std::size_t value_columns(std::size_t anchor_columns, std::size_t anchor_rows) const {
    return GetParam().columnwise ? anchor_columns : anchor_rows;
  }
  // A value matrix that matches an anchor matrix of `anchor_columns` and `anchor_rows` rows.
  Array values(std::size_t rows, std::size_t anchor_columns, std::size_t anchor_rows,
               double value = 0.0) const {
    const std::size_t cols = value_columns(anchor_columns, anchor_rows);
    return doubles(rows, cols, std::vector<double>(rows * cols, value));
  }
  CallResult call(int nlhs, const Inputs& inputs) const { return kernel->call(nlhs, inputs); }

  std::unique_ptr<Deliverable> kernel = open(GetParam().kernel);
  // A = [1 10; 2 20; 3 30]; row 1 listed twice.
  Array A = doubles(3, 2, {1, 2, 3, 10, 20, 30});
  Array R = doubles(1, 3, {1, 3, 1});
  Array B = values(2, 2, 3);
};

TEST_P(OvershootGateway, Frame) {
  expect_frame(*kernel, {GetParam().kernel, "Three input arguments required.", 3},
               {A.get(), B.get(), R.get()});
}

TEST_P(OvershootGateway, WorkedExampleCreatesOnlyTheFirstOutput) {
  const Array example = doubles(2, value_columns(2, 3), GetParam().example_values);
  for (int nlhs = 0; nlhs <= 3; ++nlhs) {
    const CallResult result = call(nlhs, {A.get(), example.get(), R.get()});
    ASSERT_TRUE(succeeded(result)) << "nlhs " << nlhs;
    const mxArray* T = result.outputs[0].get();
    ASSERT_NE(T, nullptr);
    EXPECT_EQ(test_host::class_of(T), mxDOUBLE_CLASS);
    EXPECT_EQ(test_host::rows(T), 1u);
    EXPECT_EQ(test_host::cols(T), 2u);
    EXPECT_EQ(test_host::values(T), GetParam().example_totals);
    for (std::size_t slot = 1; slot < result.outputs.size(); ++slot) {
      EXPECT_EQ(result.outputs[slot], nullptr) << "slot " << slot << " of " << nlhs;
    }
  }
}

TEST_P(OvershootGateway, TheDimensionMessageComesFirstWhateverTheClasses) {
  // One value column too many, as doubles, as single and as a sparse array, with anchor rows
  // of another class too: only the dimensions are compared at that point. The row counts agree
  // with those of A or not, it makes no difference.
  const std::size_t wrong = value_columns(2, 3) + 1;
  const Array B_double = doubles(3, wrong);
  const Array B_single = test_host::numeric(mxSINGLE_CLASS, 1, wrong, std::vector<double>(wrong));
  const Array B_sparse = test_host::sparse_doubles(2, wrong, {});
  const Array R_int = test_host::numeric(mxINT32_CLASS, 1, 3, {1, 3, 1});
  for (const mxArray* values : {B_double.get(), B_single.get(), B_sparse.get()}) {
    EXPECT_TRUE(failed_with(call(1, {A.get(), values, R.get()}), id("dimensionMismatch"),
                            kDimensionMessage));
    EXPECT_TRUE(failed_with(call(3, {A.get(), values, R_int.get()}), id("dimensionMismatch"),
                            kDimensionMessage));
  }
  // What is compared: columns of B with columns of A, or with the count of anchor rows.
  const Array three_columns = doubles(2, 3);
  const Array two_columns = doubles(2, 2);
  const mxArray* other = GetParam().columnwise ? three_columns.get() : two_columns.get();
  EXPECT_TRUE(failed_with(call(1, {A.get(), other, R.get()}), id("dimensionMismatch")));
  const Array wide_A = doubles(1, 5, {1, 2, 3, 4, 5});
  const Array five_columns = doubles(1, 5);
  const Array rows_5 = doubles(5, 1, {1, 1, 1, 1, 1});
  const Array rows_3 = doubles(3, 1, {1, 1, 1});
  EXPECT_TRUE(succeeded(call(
      1, {wide_A.get(), five_columns.get(), GetParam().columnwise ? rows_3.get() : rows_5.get()})));
}

TEST_P(OvershootGateway, RejectsInputsThatAreNotRealFullDoubles) {
  const std::size_t n = value_columns(2, 3);
  const Array B_single = test_host::numeric(mxSINGLE_CLASS, 2, n, std::vector<double>(2 * n));
  const Array B_sparse = test_host::sparse_doubles(2, n, {});
  const Array B_complex =
      test_host::complex_doubles(1, n, std::vector<double>(n), std::vector<double>(n, 1.0));
  for (const mxArray* values : {B_single.get(), B_sparse.get(), B_complex.get()}) {
    EXPECT_TRUE(failed_with(call(1, {A.get(), values, R.get()}), id("notRealDouble"),
                            "Input 2 (value matrix) must be a real, full double array."));
  }
  const Array R_int = test_host::numeric(mxINT32_CLASS, 1, 3, {1, 3, 1});
  const Array R_sparse = test_host::sparse_doubles(1, 3, {1});
  for (const mxArray* rows : {R_int.get(), R_sparse.get()}) {
    EXPECT_TRUE(failed_with(call(1, {A.get(), B.get(), rows}), id("notRealDouble"),
                            "Input 3 (anchor rows) must be a real, full double array."));
  }
  const Array A_sparse = test_host::sparse_doubles(3, 2, {1});
  const Array A_complex = test_host::complex_doubles(3, 2, {1, 2, 3, 4, 5, 6}, {0, 0, 0, 0, 0, 1});
  for (const mxArray* anchors : {A_sparse.get(), A_complex.get()}) {
    EXPECT_TRUE(failed_with(call(1, {anchors, B.get(), R.get()}), id("notRealDouble"),
                            "Input 1 (anchor matrix) must be a real, full double array."));
  }
}

TEST_P(OvershootGateway, RejectsAnchorRowsOutsideTheAnchorMatrix) {
  for (double bad : {0.0, 0.5, 4.0, -1.0, kNaN, kInf, -kInf, 1e300}) {
    const Array rows = doubles(1, 3, {1, bad, 2});
    EXPECT_TRUE(failed_with(call(1, {A.get(), B.get(), rows.get()}), id("indexOutOfRange")))
        << "row " << bad;
  }
  const Array four = doubles(3, 1, {1, 4, 1});
  EXPECT_TRUE(failed_with(call(1, {A.get(), B.get(), four.get()}), id("indexOutOfRange"),
                          "Input 3 (anchor rows) element 2 is 4, not an index in 1..3."));
  // A fractional row truncates: 3.5 is row 3, so A(3, :) = 3, 30 is below every value.
  const Array rows = doubles(3, 1, {3.5, 3.5, 3.5});
  const Array high = values(1, 2, 3, 100.0);
  const CallResult result = call(1, {A.get(), high.get(), rows.get()});
  ASSERT_TRUE(succeeded(result));
  EXPECT_EQ(test_host::values(result.outputs[0].get()), (std::vector<double>{291, 210}));
}

TEST_P(OvershootGateway, RejectsAFractionalRowThatRoundsPastTheLastColumn) {
  // Row 2 - 2^-52 of a 1 x N matrix is row 1, but in column i (0-based) the position is
  // trunc((i + x) - 1.0), and i + x rounds up to i + 2 from i = 1 on: in a 1 x 2 matrix the
  // last column's position is 2, one past the end. A 1 x 1 matrix reads its only element.
  const double x = 2.0 - std::numeric_limits<double>::epsilon();
  const Array rows = doubles(1, 3, {1, 1, x});
  const Array one_by_two = doubles(1, 2, {1, 2});
  const Array values_two = values(1, 2, 3, 5.0);
  EXPECT_TRUE(failed_with(call(1, {one_by_two.get(), values_two.get(), rows.get()}),
                          id("indexOutOfRange"),
                          "Input 3 (anchor rows) element 3 is 1.9999999999999998; in the last "
                          "column of input 1 its position rounds past the end of the array."));
  const Array one_by_one = doubles(1, 1, {1});
  const Array values_one = values(1, 1, 3, 5.0);
  const CallResult result = call(1, {one_by_one.get(), values_one.get(), rows.get()});
  ASSERT_TRUE(succeeded(result));
  EXPECT_EQ(test_host::values(result.outputs[0].get()), (std::vector<double>{12}));
}

TEST_P(OvershootGateway, EmptyShapes) {
  struct Case {
    const char* what;
    std::size_t MA, NA, MB;
    std::vector<double> rows;
    std::vector<double> totals;
  };
  const Case cases[] = {
      {"no anchor row", 3, 2, 2, {}, {0, 0}},
      {"no value row", 3, 2, 0, {1, 2}, {0, 0}},
      // Nothing of A is read, so no row is out of range.
      {"no anchor column", 3, 0, 2, {1, 7}, {}},
      {"no anchor matrix row and no anchor row", 0, 2, 2, {}, {0, 0}},
  };
  for (const Case& c : cases) {
    const Array anchors = doubles(c.MA, c.NA, std::vector<double>(c.MA * c.NA, -1.0));
    const Array rows = doubles(1, c.rows.size(), c.rows);
    const Array vals = values(c.MB, c.NA, c.rows.size(), 1.0);
    const CallResult result = call(1, {anchors.get(), vals.get(), rows.get()});
    ASSERT_TRUE(succeeded(result)) << c.what;
    EXPECT_EQ(test_host::rows(result.outputs[0].get()), 1u) << c.what;
    EXPECT_EQ(testing_bits::bits(test_host::values(result.outputs[0].get())),
              testing_bits::bits(c.totals))
        << c.what;
  }
  const Array no_rows = doubles(0, 2);
  const Array one_row = doubles(1, 1, {1});
  EXPECT_TRUE(failed_with(call(1, {no_rows.get(), values(2, 2, 1).get(), one_row.get()}),
                          id("indexOutOfRange"),
                          "Input 3 (anchor rows) element 1 is 1, not an index in 1..0."));
}

std::string kernel_name(const ::testing::TestParamInfo<Pairing>& param) {
  return param.param.kernel;
}

INSTANTIATE_TEST_SUITE_P(
    Kernels, OvershootGateway,
    ::testing::Values(
        // Column 1: 2.5 over anchor 1 twice; column 2: 25 over anchor 10 twice; values equal to
        // an anchor and anchors above every value add nothing.
        Pairing{"overshoot_columnwise", true, {2.5, 1, 25, 10}, {3, 30}},
        // Anchor j meets column j of [2 5 12; 4 1 0] in every column of A.
        Pairing{"overshoot_anchorwise", false, {2, 4, 5, 1, 12, 0}, {17, 2}}),
    kernel_name);

}  // namespace
