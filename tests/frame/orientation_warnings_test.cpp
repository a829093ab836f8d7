// The orientation warnings through the test host: a call that reads only the first element of a
// vector because of its orientation, or a pair matrix or triplet array that holds one item per
// row, warns once with its kernel's identifier and returns what it returned without the warning;
// shapes that are read whole, or are ambiguous, do not warn; and a call that fails warns of
// nothing, even when the input it warns about was read before the failure.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "tests/support/bits.h"
#include "tests/support/gateway_testing.h"

namespace {

using namespace gateway_testing;
using testing_bits::bits;

const double kNaN = std::nan("");

// One input: a real double array.
struct In {
  std::size_t rows;
  std::size_t cols;
  std::vector<double> values;
};

// Makes the arrays of `inputs` and calls `kernel` with them.
CallResult call(const std::string& kernel, int nlhs, const std::vector<In>& inputs) {
  std::vector<Array> arrays;
  Inputs pointers;
  for (const In& in : inputs) {
    arrays.push_back(test_host::doubles(in.rows, in.cols, in.values));
    pointers.push_back(arrays.back().get());
  }
  return open(kernel)->call(nlhs, pointers);
}

std::string identifiers(const CallResult& result) {
  std::string all;
  for (const test_host::Warning& w : result.warnings) {
    all += (all.empty() ? "" : ", ") + w.identifier;
  }
  return all.empty() ? "none" : all;
}

In scalar(double x) { return {1, 1, {x}}; }

// A 2 x 4 data matrix, its columns (0, 0), (1, 0), (3, 4), (5, 1).
const In kX{2, 4, {0, 0, 1, 0, 3, 4, 5, 1}};
// Three pairs as rows, (1, 2), (3, 4), (4, 1): 3 x 2, read as the pairs (1, 3) and (4, 2).
const In kPairRows{3, 2, {1, 3, 4, 2, 4, 1}};
const In kPairsRead{2, 2, {1, 3, 4, 2}};
// Margins -5 (linear) and 0.5 (quadratic) for the two pairs read.
const In kThresholds{3, 1, {30, 16.5, 5}};
const In kGroups{3, 1, {1, 2, 2}};
const In kPointWeights{4, 1, {1, 2, 0.5, -1}};
// Four triplets as rows: 4 x 3, read as three triplets of consecutive values.
const In kTripletRows{4, 3, {1, 2, 3, 4, 2, 3, 4, 1, 3, 4, 1, 2}};
const In kTripletsRead{3, 3, {1, 2, 3, 4, 2, 3, 4, 1, 3}};
const In kTripletWeights{3, 1, {1, -0.5, 2}};
const In kMetric{2, 2, {1, 0, 0, 1}};
const In kPerturbation{2, 3, {0.01, 0, -0.02, 0.01, 0.03, 0}};
const In kVisits{3, 1, {3, 1, 2}};

TEST(OrientationWarnings, WarnOnceAndLeaveTheResultAsItWas) {
  const std::vector<double> margins = {-1, 0.25, 2, kNaN};
  const struct {
    const char* kernel;
    int max_outputs;
    std::vector<In> inputs;
    std::vector<In> as_read;  // the same call with only what is read, which must not warn
    std::string identifier;
    std::string message;  // checked where given
  } cases[] = {
      {"margin_loss",
       1,
       {{1, 4, margins}},
       {scalar(-1)},
       "margin_loss:firstElementOnly",
       "Input 1 (margins) is a 1 x 4 row, but its values are counted by its rows, so only its "
       "first value was read. Pass a column, x(:), to read all 4."},
      {"margin_loss_split",
       3,
       {{4, 1, margins}},
       {scalar(-1)},
       "margin_loss_split:firstElementOnly",
       ""},
      {"margin_loss_slopes",
       2,
       {{4, 1, margins}},
       {scalar(-1)},
       "margin_loss_slopes:firstElementOnly",
       "Input 1 (margins) is a 4 x 1 column, but its values are counted by its columns, so only "
       "its first value was read. Pass a row, x(:)', to read all 4."},
      {"bin_totals",
       1,
       {{1, 4, {1, 2, 3, 4}}, {4, 1, {2, 1, 2, 3}}, scalar(4)},
       {scalar(1), {4, 1, {2, 1, 2, 3}}, scalar(4)},
       "bin_totals:firstElementOnly",
       ""},
      {"pair_sqnorms",
       1,
       {kX, kPairRows},
       {kX, kPairsRead},
       "pair_sqnorms:pairsInRows",
       "Input 2 (pair matrix) is 3 x 2, but pairs are read one per column (2 consecutive values "
       "each), so it was taken as 2 pairs. If each row is a pair, pass its transpose (2 x 3)."},
      {"pair_sqnorms_capped",
       1,
       {kX, kPairRows, kThresholds},
       {kX, kPairsRead, kThresholds},
       "pair_sqnorms_capped:pairsInRows",
       ""},
      {"pair_margin_loss",
       1,
       {kX, kPairRows, kThresholds},
       {kX, kPairsRead, kThresholds},
       "pair_margin_loss:pairsInRows",
       ""},
      {"pair_margin_loss_slopes",
       3,
       {kX, kPairRows, kThresholds, kGroups, scalar(1), scalar(2)},
       {kX, kPairsRead, kThresholds, kGroups, scalar(1), scalar(2)},
       "pair_margin_loss_slopes:pairsInRows",
       ""},
      {"link_rank1_sum",
       1,
       {kX, kPairRows, kPointWeights},
       {kX, kPairsRead, kPointWeights},
       "link_rank1_sum:pairsInRows",
       ""},
      {"triplet_rank1_sum",
       1,
       {kX, kTripletRows, kTripletWeights},
       {kX, kTripletsRead, kTripletWeights},
       "triplet_rank1_sum:tripletsInRows",
       "Input 2 (triplet array) is 4 x 3, but triplets are read one per column (3 consecutive "
       "values each), so it was taken as 3 triplets. If each row is a triplet, pass its "
       "transpose (3 x 4)."},
      {"metric_triplet_update",
       1,
       {kX, kTripletRows, kMetric, kPerturbation, kVisits, scalar(1), scalar(0.1)},
       {kX, kTripletsRead, kMetric, kPerturbation, kVisits, scalar(1), scalar(0.1)},
       "metric_triplet_update:tripletsInRows",
       ""},
  };
  for (const auto& c : cases) {
    if (!built(c.kernel)) {
      continue;
    }
    for (int nlhs : {0, c.max_outputs}) {
      SCOPED_TRACE(std::string(c.kernel) + " with " + std::to_string(nlhs) + " outputs");
      const CallResult warned = call(c.kernel, nlhs, c.inputs);
      const CallResult plain = call(c.kernel, nlhs, c.as_read);
      ASSERT_TRUE(succeeded(warned));
      ASSERT_TRUE(succeeded(plain));
      ASSERT_EQ(warned.warnings.size(), 1u) << identifiers(warned);
      EXPECT_EQ(warned.warnings[0].identifier, c.identifier);
      if (!c.message.empty()) {
        EXPECT_EQ(warned.warnings[0].message, c.message);
      }
      EXPECT_TRUE(plain.warnings.empty()) << identifiers(plain);
      ASSERT_EQ(warned.outputs.size(), plain.outputs.size());
      for (std::size_t o = 0; o < plain.outputs.size(); ++o) {
        ASSERT_EQ(warned.outputs[o] == nullptr, plain.outputs[o] == nullptr);
        if (plain.outputs[o] != nullptr) {
          EXPECT_EQ(test_host::rows(warned.outputs[o].get()),
                    test_host::rows(plain.outputs[o].get()));
          EXPECT_EQ(test_host::cols(warned.outputs[o].get()),
                    test_host::cols(plain.outputs[o].get()));
          EXPECT_EQ(bits(test_host::values(warned.outputs[o].get())),
                    bits(test_host::values(plain.outputs[o].get())));
        }
      }
    }
  }
}

// Vectors read whole, single elements, matrices whose reading is documented, and the square
// index matrices, which could hold items either way and are read as columns without a word.
TEST(OrientationWarnings, NoneWhereNothingWasPlainlyMeantOtherwise) {
  const struct {
    const char* kernel;
    std::vector<In> inputs;
  } cases[] = {
      {"margin_loss", {{4, 1, {-1, 0.25, 2, 3}}}},
      {"margin_loss", {scalar(-1)}},
      {"margin_loss", {{3, 2, {0.5, -1, 0.25, -100, -100, -100}}}},
      {"margin_loss", {{0, 3, {}}}},
      {"margin_loss_split", {{1, 4, {-1, 0.25, 2, 3}}}},
      {"margin_loss_split", {{2, 3, {-1, 0.25, 2, -100, -100, -100}}}},
      {"margin_loss_slopes", {{1, 4, {-1, 0.25, 2, 3}}}},
      {"margin_loss_slopes", {{3, 0, {}}}},
      {"bin_totals", {{4, 1, {1, 2, 3, 4}}, {1, 4, {2, 1, 2, 3}}, scalar(4)}},
      {"bin_totals", {{2, 2, {1, 2, 3, 4}}, {2, 1, {2, 1}}, scalar(2)}},
      {"pair_sqnorms", {kX, kPairsRead}},
      {"pair_sqnorms", {kX, {2, 3, {1, 2, 3, 4, 4, 1}}}},
      {"pair_sqnorms", {kX, {2, 0, {}}}},
      {"link_rank1_sum", {kX, kPairsRead, kPointWeights}},
      {"triplet_rank1_sum", {kX, kTripletsRead, kTripletWeights}},
      {"triplet_rank1_sum",
       {kX, {3, 4, {1, 2, 3, 4, 2, 3, 4, 1, 3, 4, 1, 2}}, {4, 1, {1, 1, 1, 1}}}},
      {"metric_triplet_update",
       {kX, kTripletsRead, kMetric, kPerturbation, kVisits, scalar(1), scalar(0.1)}},
  };
  for (const auto& c : cases) {
    if (!built(c.kernel)) {
      continue;
    }
    const CallResult result = call(c.kernel, 1, c.inputs);
    EXPECT_TRUE(succeeded(result)) << c.kernel;
    EXPECT_TRUE(result.warnings.empty()) << c.kernel << ": " << identifiers(result);
  }
}

// Each call gives the input a warning is about, and fails on a later check: in the frame, in the
// body, or after the core has run.
TEST(OrientationWarnings, NoneOnTheWayToAnError) {
  const struct {
    const char* kernel;
    int nlhs;
    std::vector<In> inputs;
    const char* reason;
  } cases[] = {
      {"margin_loss_split", 4, {{4, 1, {-1, 0.25, 2, 3}}}, "outputCount"},
      {"margin_loss", 1, {{1, 4, {-1, 0.25, 2, 3}}, scalar(1)}, "inputCount"},
      // The first bin index, 2, is not in 1..1.
      {"bin_totals", 1, {{1, 4, {1, 2, 3, 4}}, {4, 1, {2, 1, 2, 3}}, scalar(1)}, "indexOutOfRange"},
      {"pair_sqnorms", 1, {kX, {3, 2, {1, 3, 9, 2, 4, 1}}}, "indexOutOfRange"},
      {"pair_sqnorms_capped", 1, {kX, kPairRows, scalar(1)}, "tooFewElements"},
      // Group 3 of 2: found by the pass over the pairs.
      {"pair_margin_loss_slopes",
       1,
       {kX, kPairRows, kThresholds, {2, 1, {3, 1}}, scalar(1), scalar(2)},
       "indexOutOfRange"},
      {"link_rank1_sum", 1, {kX, kPairRows, scalar(1)}, "tooFewElements"},
      {"triplet_rank1_sum", 1, {kX, kTripletRows, scalar(1)}, "tooFewElements"},
      {"metric_triplet_update",
       1,
       {kX, kTripletRows, kMetric, kPerturbation, {3, 1, {4, 1, 2}}, scalar(1), scalar(0.1)},
       "indexOutOfRange"},
  };
  for (const auto& c : cases) {
    if (!built(c.kernel)) {
      continue;
    }
    const CallResult result = call(c.kernel, c.nlhs, c.inputs);
    EXPECT_TRUE(failed_with(result, std::string(c.kernel) + ":" + c.reason)) << c.kernel;
    EXPECT_TRUE(result.warnings.empty()) << c.kernel << ": " << identifiers(result);
  }
}

}  // namespace
