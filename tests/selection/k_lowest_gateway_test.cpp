/*
 * Calls the kernel opened as "k_lowest" with a data matrix and a selection size k, and checks the
 * two k-by-N outputs: the lowest values of each column in ascending order, and the rows they came
 * from. Other tests cover the errors for unusable inputs, for outputs that cannot be created and
 * for a host that yields no infinity to fill with. Two settings live in the host and outlast a
 * call: the answer of inf, which the fixture resets after each test, and the storage limit, which
 * the test that lowers it must restore.
 */
#include <gtest/gtest.h>

#include <limits>

#include "tests/support/bits.h"
#include "tests/support/gateway_testing.h"

namespace {

using namespace gateway_testing;
using test_host::doubles;
using test_host::InfAnswer;

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

class KLowestGateway : public ::testing::Test {
 protected:
  // Runs even when a fatal assertion has ended the test early, so a changed answer of inf does not
  // reach the next test.
  void TearDown() override { test_host::set_inf_answer(InfAnswer::infinity); }

  std::unique_ptr<Deliverable> kernel = open("k_lowest");
  // Columns (3, 3, 3) and (1, 2, 0).
  Array A = doubles(3, 2, {3, 3, 3, 1, 2, 0});
  Array two = test_host::scalar(2);
};

// The null check is fatal and leaves this helper before the pointer is used; the other checks all
// run, so that one failure does not hide the next.
void expect_shape(const mxArray* array, std::size_t rows, std::size_t cols) {
  ASSERT_NE(array, nullptr);
  EXPECT_EQ(test_host::class_of(array), mxDOUBLE_CLASS);
  EXPECT_FALSE(test_host::is_complex(array));
  EXPECT_EQ(test_host::rows(array), rows);
  EXPECT_EQ(test_host::cols(array), cols);
}

TEST_F(KLowestGateway, Frame) {
  expect_frame(*kernel, {"k_lowest", "Two input arguments required.", 2}, {A.get(), two.get()});
}

TEST_F(KLowestGateway, ReturnsTheLowestValuesAndTheirRows) {
  // k is the first element of input 2, truncated.
  const Array k_row = doubles(1, 3, {2.9, 7, 9});
  // 2.9 truncates to 2 and the 7 and 9 after it are not read, so both inputs must give the same
  // result.
  for (const mxArray* k : {two.get(), k_row.get()}) {
    const CallResult result = kernel->call(2, {A.get(), k});
    ASSERT_TRUE(succeeded(result));
    expect_shape(result.outputs[0].get(), 2, 2);
    expect_shape(result.outputs[1].get(), 2, 2);
    // Outputs are stored column by column: {3, 3} belongs to the first column and {0, 1} to the
    // second.
    EXPECT_EQ(test_host::values(result.outputs[0].get()), (std::vector<double>{3, 3, 0, 1}));
    // The column of equal values fixes the rule for ties. Rows 2, 1 mean that the later of two
    // equal values is listed first, yet the 3 in row 3 does not displace either once both slots
    // are taken.
    EXPECT_EQ(test_host::values(result.outputs[1].get()), (std::vector<double>{2, 1, 3, 1}));
  }
}

TEST_F(KLowestGateway, StoresOnlyTheSlotsTheHostProvides) {
  // Even with nlhs 0 the host provides one slot, for the value of an unassigned call, so both
  // cases must store the first output and leave the second alone.
  for (int nlhs : {0, 1}) {
    const CallResult result = kernel->call(nlhs, {A.get(), two.get()});
    ASSERT_TRUE(succeeded(result)) << "nlhs " << nlhs;  // also: no write past slot 0
    ASSERT_EQ(result.outputs.size(), 1u);
    EXPECT_EQ(test_host::values(result.outputs[0].get()), (std::vector<double>{3, 3, 0, 1}));
  }
}

TEST_F(KLowestGateway, EmptyShapes) {
  struct Case {
    const char* what;
    std::size_t M, N;
    double k;
    // The expected first output. The second is expected to hold as many zeros.
    std::vector<double> values;
  };
  // With no rows but k = 2 and two columns, there are four slots and nothing to put in them, so
  // each keeps the infinity used as fill.
  const Case cases[] = {
      {"k = 0", 3, 2, 0.0, {}},
      {"k = -0.5 truncates to 0", 3, 2, -0.5, {}},
      {"N = 0", 3, 0, 2.0, {}},
      {"M = 0", 0, 2, 2.0, {kInf, kInf, kInf, kInf}},
  };
  for (const Case& c : cases) {
    const Array data = doubles(c.M, c.N);
    const Array k = test_host::scalar(c.k);
    const CallResult result = kernel->call(2, {data.get(), k.get()});
    ASSERT_TRUE(succeeded(result)) << c.what;
    // Both k = 0 and k = -0.5 give 0 rows, while the column count of the data is kept.
    const std::size_t k_rows = c.k > 0 ? static_cast<std::size_t>(c.k) : 0;
    expect_shape(result.outputs[0].get(), k_rows, c.N);
    expect_shape(result.outputs[1].get(), k_rows, c.N);
    EXPECT_EQ(test_host::values(result.outputs[0].get()), c.values) << c.what;
    // Rows count from 1, so a 0 marks a slot that no value has filled.
    EXPECT_EQ(test_host::values(result.outputs[1].get()), std::vector<double>(c.values.size(), 0.0))
        << c.what;
  }
}

TEST_F(KLowestGateway, RejectsASelectionSizeThatIsNotAWholeCount) {
  // -1 is refused while -0.5 passes in EmptyShapes, because the range applies to the integer part.
  for (double bad : {kNaN, kInf, -kInf, -1.0, 1e300, 1152921504606846976.0 /* 2^60 */}) {
    const Array k = test_host::scalar(bad);
    EXPECT_TRUE(failed_with(kernel->call(2, {A.get(), k.get()}), "k_lowest:scalarOutOfRange"))
        << "k " << bad;
  }
  // The bounds in the message differ by build: 2^28 - 1 for 32 bits and 2^59 for 64 bits, both
  // inclusive.
  const Array k = test_host::scalar(-3);
  EXPECT_TRUE(
      failed_with(kernel->call(2, {A.get(), k.get()}), "k_lowest:scalarOutOfRange",
                  std::string("Input 2 (selection size) is -3; its integer part must lie in ") +
                      (kNarrowBuild ? "0..268435455." : "0..576460752303423488.")));
  // An empty double array passes the check of class and storage, so it is the missing first
  // element that gets reported.
  const Array empty = doubles(0, 1);
  EXPECT_TRUE(failed_with(kernel->call(2, {A.get(), empty.get()}), "k_lowest:tooFewElements",
                          "Input 2 (selection size) holds 0 values; 1 are needed."));
  // Each of these holds a usable 2, but k must be a full real double; a single or an int32 is not
  // converted.
  const Array k_single = test_host::numeric(mxSINGLE_CLASS, 1, 1, {2});
  const Array k_int = test_host::numeric(mxINT32_CLASS, 1, 1, {2});
  const Array k_complex = test_host::complex_doubles(1, 1, {2}, {1});
  const Array k_sparse = test_host::sparse_doubles(1, 1, {2});
  for (const mxArray* bad : {k_single.get(), k_int.get(), k_complex.get(), k_sparse.get()}) {
    EXPECT_TRUE(failed_with(kernel->call(2, {A.get(), bad}), "k_lowest:notRealDouble",
                            "Input 2 (selection size) must be a real, full double array."));
  }
  const Array A_complex = test_host::complex_doubles(1, 1, {1}, {1});
  const Array A_sparse = test_host::sparse_doubles(3, 2, {1});
  for (const mxArray* bad : {A_complex.get(), A_sparse.get()}) {
    EXPECT_TRUE(failed_with(kernel->call(2, {bad, two.get()}), "k_lowest:notRealDouble",
                            "Input 1 (data matrix) must be a real, full double array."));
  }
}

TEST_F(KLowestGateway, FailsCleanlyOnOutputsTooLargeToCreate) {
  // A 32-bit build takes no k beyond what it can address.
  struct Case {
    double k;
    std::size_t M;
    std::size_t N;
    const char* identifier;         // in a 64-bit build
    const char* narrow_identifier;  // in a 32-bit build
  };
  // Most cases have no rows, so the data matrix takes no storage however many columns it has,
  // while the output of k rows by N columns becomes huge. A product beyond what can be addressed
  // gives tooLarge before anything is created; a smaller one reaches the host and gives
  // outOfMemory. For example, 2^58 x 8 = 2^61 is too large, but 2^58 x 1 is left to the host.
  const Case cases[] = {
      {576460752303423488.0, 0, std::size_t{1} << 20, "k_lowest:tooLarge",
       "k_lowest:scalarOutOfRange"},  // 2^79 values
      // 2^60 and 2^61 values, more than a 64-bit build addresses: refused before a host that
      // counts their bytes in a size_t of its own (2^64 for 2^61 values) gets a wrapped count.
      {1099511627776.0, 0, std::size_t{1} << 20, "k_lowest:tooLarge", "k_lowest:scalarOutOfRange"},
      {288230376151711744.0, 0, 8, "k_lowest:tooLarge", "k_lowest:scalarOutOfRange"},
      {288230376151711744.0, 0, 1, "k_lowest:outOfMemory", "k_lowest:scalarOutOfRange"},  // 2^58
      // 2^32 + 1 values, which a 32-bit size would cut to one.
      {4294967297.0, 3, 1, "k_lowest:outOfMemory", "k_lowest:scalarOutOfRange"},
  };
  // Makes the host refuse the outOfMemory cases whatever memory the machine has.
  test_host::set_storage_limit(std::size_t{1} << 30);
  for (const Case& c : cases) {
    const Array data = doubles(c.M, c.N);
    const Array k = test_host::scalar(c.k);
    EXPECT_TRUE(failed_with(kernel->call(2, {data.get(), k.get()}),
                            kNarrowBuild ? c.narrow_identifier : c.identifier))
        << "k " << c.k;
  }
  // The message names the two factors rather than their product, which might not fit the integer
  // type. A 32-bit build is left out because it refuses this k before the output size is
  // considered.
  if (!kNarrowBuild) {
    const Array data = doubles(0, 8);
    const Array k = test_host::scalar(288230376151711744.0);
    EXPECT_TRUE(failed_with(kernel->call(2, {data.get(), k.get()}), "k_lowest:tooLarge",
                            "The output would hold 288230376151711744 x 8 values, more than can be "
                            "addressed."));
  }
  // Must come before the last call, which has to show that the kernel works again under the normal
  // limit.
  test_host::set_storage_limit(std::numeric_limits<std::size_t>::max());
  const Array k = test_host::scalar(2);
  EXPECT_TRUE(succeeded(kernel->call(2, {A.get(), k.get()}))) << "the next call works";
}

TEST_F(KLowestGateway, FailsCleanlyWhenTheHostHasNoInfinity) {
  struct Case {
    InfAnswer answer;
    const char* identifier;
    const char* message;
  };
  // A failing call and an unusable answer have separate identifiers. A single and an empty array
  // share one, since neither holds a double to fill with.
  const Case cases[] = {
      {InfAnswer::call_fails, "k_lowest:infFailed",
       "Calling the function inf failed; there is no fill value."},
      {InfAnswer::single_class, "k_lowest:infNotDouble",
       "The function inf returned no double value to fill with."},
      {InfAnswer::empty, "k_lowest:infNotDouble",
       "The function inf returned no double value to fill with."},
  };
  // The fill value is obtained on every call, also with no column and with k = 0.
  const Array no_columns = doubles(3, 0);
  const Array zero = test_host::scalar(0);
  for (const Case& c : cases) {
    // The kernel stays open while the answer changes, so it must ask again on each call and not
    // keep an earlier fill value.
    test_host::set_inf_answer(c.answer);
    EXPECT_TRUE(failed_with(kernel->call(2, {A.get(), two.get()}), c.identifier, c.message));
    EXPECT_TRUE(failed_with(kernel->call(1, {no_columns.get(), two.get()}), c.identifier));
    // With k = 0 there is no slot to fill, yet the error must be the same as for a call that needs
    // the value.
    EXPECT_TRUE(failed_with(kernel->call(1, {A.get(), zero.get()}), c.identifier));
  }
  // Reset here as well as in TearDown, because the call below must succeed within this test.
  test_host::set_inf_answer(InfAnswer::infinity);
  EXPECT_TRUE(succeeded(kernel->call(2, {A.get(), two.get()})));
}

}  // namespace
