/*
 * Calls the kernel opened as "bin_totals" through its three-input gateway on host arrays, and
 * checks either the totals it returns or the identifier and message with which it fails. The
 * fixture holds one valid set of inputs, and most tests swap a single input so that a failure can
 * come only from that one. Successful calls mostly go through totals(), which checks the form of
 * the output before reading it, while rejected calls are passed straight to failed_with. Tests
 * that lower the host's storage limit must raise it again themselves, since the fixture has no
 * teardown.
 */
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

class BinTotalsGateway : public ::testing::Test {
 protected:
  // Uses EXPECT rather than ASSERT because a fatal assertion can only return from a void function.
  // The explicit return on a failed call takes its place and keeps outputs[0] from being read.
  std::vector<double> totals(const mxArray* v, const mxArray* b, const mxArray* count) {
    const CallResult result = kernel->call(1, {v, b, count});
    EXPECT_TRUE(succeeded(result));
    if (!result.ok) {
      return {};
    }
    const mxArray* T = result.outputs[0].get();
    EXPECT_EQ(test_host::class_of(T), mxDOUBLE_CLASS);
    EXPECT_EQ(test_host::cols(T), 1u);
    return test_host::values(T);
  }

  // The framework builds a new fixture object for each test, so each test opens the kernel anew.
  std::unique_ptr<Deliverable> kernel = open("bin_totals");
  Array values = doubles(4, 1, {1, 2, 3, 4});
  // Indices count from 1. Bin 2 receives 1 + 3 = 4, bin 1 receives 2, bin 3 receives 4 and bin 4
  // receives nothing, which gives the totals {2, 4, 4, 0} expected below.
  Array bins = doubles(4, 1, {2, 1, 2, 3});
  Array four = test_host::scalar(4);
};

TEST_F(BinTotalsGateway, Frame) {
  expect_frame(*kernel, {"bin_totals", "Exactly Three input arguments required.", 1},
               {values.get(), bins.get(), four.get()});
}

TEST_F(BinTotalsGateway, WorkedExamples) {
  EXPECT_EQ(totals(values.get(), bins.get(), four.get()), (std::vector<double>{2, 4, 4, 0}));
  // As a row, the values count is its row count, 1: only the first value is binned.
  const Array row = doubles(1, 4, {1, 2, 3, 4});
  // The single value 1 goes to bin 2, the first index. The three further indices are surplus, and
  // having more indices than values is no error.
  EXPECT_EQ(totals(row.get(), bins.get(), four.get()), (std::vector<double>{0, 1, 0, 0}));
  // Of a matrix the first column is used; the indices may have any shape.
  const Array matrix = doubles(2, 2, {1, 2, 30, 40});
  // 1.9 truncates to bin 1, so both values of the first column land there: 1 + 2 = 3.
  const Array bin_row = doubles(1, 2, {1.9, 1});
  const Array one = test_host::scalar(1);
  EXPECT_EQ(totals(matrix.get(), bin_row.get(), one.get()), (std::vector<double>{3}));
  // Each 1 is lost against the running 1e16.
  const Array big = doubles(3, 1, {1e16, 1, 1});
  const Array same = doubles(3, 1, {1, 1, 1});
  // Doubles near 1e16 are 2 apart, so 1e16 + 1 is a tie that rounds back to 1e16. Adding the two
  // ones together first would give 1e16 + 2, so this result fixes the order of the additions.
  EXPECT_EQ(testing_bits::bits(totals(big.get(), same.get(), one.get())),
            testing_bits::bits(std::vector<double>{1e16}));
}

TEST_F(BinTotalsGateway, TheBinCountIsReadByValueFromAnyNumericClass) {
  const Array as_int = test_host::numeric(mxINT32_CLASS, 1, 1, {4});
  // 4.5 truncates to 4, and of the row below only the first element is read, so all three counts
  // ask for the same four bins.
  const Array as_single = test_host::numeric(mxSINGLE_CLASS, 1, 1, {4.5});
  const Array as_row = doubles(1, 2, {4, 1});
  for (const mxArray* count : {as_int.get(), as_single.get(), as_row.get()}) {
    EXPECT_EQ(totals(values.get(), bins.get(), count), (std::vector<double>{2, 4, 4, 0}));
  }
  // A logical true counts as one bin.
  const Array flag = test_host::logical(1, 1, {true});
  const Array first = doubles(1, 1, {7});
  const Array bin_one = doubles(1, 1, {1});
  EXPECT_EQ(totals(first.get(), bin_one.get(), flag.get()), (std::vector<double>{7}));
}

TEST_F(BinTotalsGateway, EmptyShapes) {
  const Array no_values = doubles(0, 1);
  const Array no_bins = doubles(0, 1);
  // Bins that receive no value must hold 0, so the output has to be filled even when there is
  // nothing to add.
  EXPECT_EQ(totals(no_values.get(), no_bins.get(), four.get()), (std::vector<double>(4, 0.0)));
  const Array zero = test_host::scalar(0);
  // Called directly because the row count is checked here, which totals() does not report. Zero
  // bins must give a 0-by-1 array.
  const CallResult result = kernel->call(1, {no_values.get(), no_bins.get(), zero.get()});
  ASSERT_TRUE(succeeded(result));
  EXPECT_EQ(test_host::rows(result.outputs[0].get()), 0u);
  EXPECT_EQ(test_host::cols(result.outputs[0].get()), 1u);
}

TEST_F(BinTotalsGateway, RejectsBinIndicesOutsideTheBins) {
  // The range is tested on the truncated index: 0.5 becomes 0 and is refused, and 5 is the first
  // index past the four bins.
  for (double bad : {0.0, 0.5, 5.0, -1.0, kNaN, kInf, -kInf, 1e300}) {
    const Array b = doubles(4, 1, {2, 1, bad, 3});
    EXPECT_TRUE(failed_with(kernel->call(1, {values.get(), b.get(), four.get()}),
                            "bin_totals:indexOutOfRange"))
        << "bin " << bad;
  }
  // The count 3.9 truncates to 3, so index 4 is now outside, and the message must quote the
  // truncated bound. The element number in it counts from 1.
  const Array three = test_host::scalar(3.9);
  const Array b = doubles(4, 1, {2, 1, 4, 3});
  EXPECT_TRUE(failed_with(kernel->call(1, {values.get(), b.get(), three.get()}),
                          "bin_totals:indexOutOfRange",
                          "Input 2 (bin indices) element 3 is 4, not an index in 1..3."));
  // With no bins, no value may be binned.
  const Array zero = test_host::scalar(0);
  EXPECT_TRUE(failed_with(kernel->call(1, {values.get(), bins.get(), zero.get()}),
                          "bin_totals:indexOutOfRange"));
}

// The indices are checked as they are summed into the output: wherever the first index outside
// lies (in a group of four or after the last one, first, in the middle, last), and whatever
// lies after it, the call fails with the message of that index and returns no output.
TEST_F(BinTotalsGateway, TheFirstIndexOutsideTheBinsIsTheErrorWhereverItLies) {
  // Nine values make two groups of four and one left over, so the cases below can place the bad
  // index in either group or in the remainder.
  const std::vector<double> nine{1, 2, 3, 4, 5, 6, 7, 8, 9};
  const Array v = doubles(9, 1, nine);
  struct Case {
    // Counts from 0, while the message counts from 1; the expected text therefore uses at + 1.
    std::size_t at;
    double bad;
    const char* shown;
  };
  // The message shows the index as it was passed, not truncated: -0.5 appears as "-0.5" although
  // its integer part is 0.
  for (const Case& c :
       {Case{0, 0.0, "0"}, Case{3, kNaN, "nan"}, Case{4, 5.0, "5"}, Case{6, -0.5, "-0.5"},
        Case{8, kInf, "inf"}, Case{8, 4.5e300, "4.5e+300"}}) {
    std::vector<double> b{1, 2, 3, 4, 4, 3, 2, 1, 1};
    b[c.at] = c.bad;
    // When the bad index is itself the last element (at = 8), it must not be overwritten by the
    // -7.
    if (c.at + 1 < b.size()) {
      b.back() = -7;  // a later one is not the error
    }
    const Array bad_bins = doubles(9, 1, b);
    const CallResult result = kernel->call(1, {v.get(), bad_bins.get(), four.get()});
    EXPECT_TRUE(failed_with(result, "bin_totals:indexOutOfRange",
                            "Input 2 (bin indices) element " + std::to_string(c.at + 1) + " is " +
                                c.shown + ", not an index in 1..4."))
        << "at " << c.at;
    // Fatal, so that outputs[0] is not read from an empty vector.
    ASSERT_EQ(result.outputs.size(), 1u);
    EXPECT_EQ(result.outputs[0], nullptr);
  }
  // An index outside the bins is the error even where the output cannot be created.
  test_host::set_storage_limit(std::size_t{1} << 20);
  const Array huge = test_host::scalar(288230376151711744.0);  // 2^58
  // A 64-bit build must report the 0 at element 3 although 2^58 bins could not be created under
  // the limit. A 32-bit build refuses the count itself first.
  const Array zero_bin = doubles(4, 1, {1, 1, 0, 1});
  EXPECT_TRUE(
      failed_with(kernel->call(1, {values.get(), zero_bin.get(), huge.get()}),
                  kNarrowBuild ? "bin_totals:scalarOutOfRange" : "bin_totals:indexOutOfRange"));
  // The limit belongs to the host and not to the fixture, so it is lifted before the test ends.
  test_host::set_storage_limit(std::numeric_limits<std::size_t>::max());
}

TEST_F(BinTotalsGateway, RejectsArraysShorterThanTheValueCount) {
  // Four indices are needed because input 1 has four rows.
  const Array short_bins = doubles(1, 3, {1, 2, 3});
  EXPECT_TRUE(failed_with(kernel->call(1, {values.get(), short_bins.get(), four.get()}),
                          "bin_totals:tooFewElements",
                          "Input 2 (bin indices) holds 3 values; 4 are needed."));
  // Four rows and no column: no value is stored.
  const Array no_columns = doubles(4, 0);
  // The number of values needed comes from the row count, 4, and not from the number of elements,
  // so input 1 has to be measured against its own row count too.
  EXPECT_TRUE(failed_with(kernel->call(1, {no_columns.get(), bins.get(), four.get()}),
                          "bin_totals:tooFewElements",
                          "Input 1 (values) holds 0 values; 4 are needed."));
}

TEST_F(BinTotalsGateway, RejectsABinCountThatIsNotAWholeCount) {
  // 2^60 is refused as a count, whereas 2^58 further down is accepted as one by a 64-bit build and
  // fails only when the output is created.
  for (double bad : {kNaN, kInf, -kInf, -1.0, 1e300, 1152921504606846976.0 /* 2^60 */}) {
    const Array count = test_host::scalar(bad);
    EXPECT_TRUE(failed_with(kernel->call(1, {values.get(), bins.get(), count.get()}),
                            "bin_totals:scalarOutOfRange"))
        << "count " << bad;
  }
  const Array empty = doubles(0, 0);
  const Array complex = test_host::complex_doubles(1, 1, {4}, {1});
  const Array sparse = test_host::sparse_doubles(1, 1, {4});
  // The complex and the sparse count both carry a usable 4, so it is their form that is refused,
  // with the same message as for an empty array.
  for (const mxArray* count : {empty.get(), complex.get(), sparse.get()}) {
    EXPECT_TRUE(failed_with(kernel->call(1, {values.get(), bins.get(), count}),
                            "bin_totals:notRealScalar",
                            "Input 3 (bin count) must be a real numeric scalar."));
  }
  // 2^58 bins can be counted but not allocated; nor can 2^32 + 1, which a 32-bit size would cut
  // to one. A 32-bit build takes neither count.
  test_host::set_storage_limit(std::size_t{1} << 30);
  for (double count : {288230376151711744.0, 4294967297.0}) {
    const Array huge = test_host::scalar(count);
    EXPECT_TRUE(
        failed_with(kernel->call(1, {values.get(), bins.get(), huge.get()}),
                    kNarrowBuild ? "bin_totals:scalarOutOfRange" : "bin_totals:outOfMemory"))
        << count;
  }
  test_host::set_storage_limit(std::numeric_limits<std::size_t>::max());
  const Array three = test_host::scalar(3);
  // The same kernel must still work after all these failures. Three bins are enough, as the
  // highest index is 3.
  EXPECT_TRUE(succeeded(kernel->call(1, {values.get(), bins.get(), three.get()})))
      << "the next call works";
}

TEST_F(BinTotalsGateway, RejectsInputsThatAreNotRealFullDoubles) {
  // The numbers are valid indices in all three arrays, so only class or storage can cause the
  // refusal. The bin count, by contrast, may be of any numeric class.
  const Array single = test_host::numeric(mxSINGLE_CLASS, 4, 1, {2, 1, 2, 3});
  const Array sparse = test_host::sparse_doubles(4, 1, {2, 1, 2, 3});
  const Array complex = test_host::complex_doubles(4, 1, {2, 1, 2, 3}, {0, 0, 0, 1});
  for (const mxArray* b : {single.get(), sparse.get(), complex.get()}) {
    EXPECT_TRUE(failed_with(kernel->call(1, {values.get(), b, four.get()}),
                            "bin_totals:notRealDouble",
                            "Input 2 (bin indices) must be a real, full double array."));
  }
  const Array v_sparse = test_host::sparse_doubles(4, 1, {1});
  const Array v_complex = test_host::complex_doubles(4, 1, {1, 2, 3, 4}, {0, 0, 0, 1});
  for (const mxArray* v : {v_sparse.get(), v_complex.get()}) {
    EXPECT_TRUE(failed_with(kernel->call(1, {v, bins.get(), four.get()}),
                            "bin_totals:notRealDouble",
                            "Input 1 (values) must be a real, full double array."));
  }
}

}  // namespace
