#include "selection/overshoot.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "tests/support/bits.h"
#include "tests/support/paths.h"

namespace {

using testing_bits::bits;

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double k2p53 = 9007199254740992.0;   // 2^53
constexpr double k2p54 = 18014398509481984.0;  // 2^54

using Kernel = void (*)(frame::Path, const double*, frame::Index, frame::Index, const double*,
                        frame::Index, const double*, frame::Index, double*);

// totals of A (MA x NA) against B (MB columns of its own) and the anchor rows R, on every path
// this machine runs; the paths must agree bit for bit.
std::vector<double> totals(Kernel kernel, const std::vector<double>& A, frame::Index MA,
                           frame::Index NA, const std::vector<double>& B, frame::Index MB,
                           const std::vector<double>& R) {
  std::vector<double> first;
  for (frame::Path path : test_paths::runnable_paths()) {
    std::vector<double> out(static_cast<std::size_t>(NA), 0.0);
    kernel(path, A.data(), MA, NA, B.data(), MB, R.data(), static_cast<frame::Index>(R.size()),
           out.data());
    if (path == frame::Path::reference) {
      first = out;
    } else {
      EXPECT_EQ(bits(out), bits(first)) << frame::path_name(path);
    }
  }
  return first;
}

TEST(Overshoot, ColumnwisePairsColumnIWithColumnI) {
  // A = [1 10; 2 20; 3 30], B = [2.5 25; 1 10]: row 1 is listed twice and counts twice; row 3
  // lies above every value; a value equal to its anchor adds nothing.
  const std::vector<double> A = {1, 2, 3, 10, 20, 30};
  const std::vector<double> B = {2.5, 1, 25, 10};
  EXPECT_EQ(totals(selection::overshoot_columnwise, A, 3, 2, B, 2, {1, 3, 1}),
            (std::vector<double>{1.5 + 1.5, 15.0 + 15.0}));
}

TEST(Overshoot, AnchorwisePairsAnchorJWithColumnJ) {
  // Same A; anchor j meets column j of B = [2 5 12; 4 1 0], for every column of A.
  const std::vector<double> A = {1, 2, 3, 10, 20, 30};
  const std::vector<double> B = {2, 4, 5, 1, 12, 0};
  EXPECT_EQ(totals(selection::overshoot_anchorwise, A, 3, 2, B, 2, {1, 3, 1}),
            (std::vector<double>{(1.0 + 3.0) + 2.0 + 11.0, 2.0}));
}

TEST(Overshoot, EachTermFoldsInAsValuePlusTotalMinusAnchor) {
  // Anchor 1, values 2^53 and 2: total = (2^53 + 0) - 1 = 2^53 - 1, then (2 + (2^53 - 1)) rounds
  // to 2^53 and less 1 gives 2^53 - 1 again. total + (b - a) or (total - a) + b give 2^53.
  for (Kernel kernel : {selection::overshoot_columnwise, selection::overshoot_anchorwise}) {
    EXPECT_EQ(bits(totals(kernel, {1}, 1, 1, {k2p53, 2}, 2, {1})[0]), bits(k2p53 - 1));
  }
  // A single term is b - a exactly.
  EXPECT_EQ(bits(totals(selection::overshoot_columnwise, {0.1}, 1, 1, {0.3}, 1, {1})[0]),
            bits(0.3 - 0.1));
}

TEST(Overshoot, AnchorsInInputOrderThenRowsFromTheTop) {
  // Two anchors 1 and values 1, 2^53 + 2, 3: every step rounds, to 2^53, 2^53 + 4, 2^54 + 8 and
  // 2^54 + 12. Rows before anchors gives 2^54 + 6, rows from the bottom 2^54 + 6, separate
  // differences 2^54, subtracting first 2^54 + 4.
  const std::vector<double> column = {1, k2p53 + 2, 3};
  EXPECT_EQ(bits(totals(selection::overshoot_columnwise, {1}, 1, 1, column, 3, {1, 1})[0]),
            bits(k2p54 + 12));
  std::vector<double> two_columns(column);
  two_columns.insert(two_columns.end(), column.begin(), column.end());
  EXPECT_EQ(bits(totals(selection::overshoot_anchorwise, {1}, 1, 1, two_columns, 3, {1, 1})[0]),
            bits(k2p54 + 12));
}

TEST(Overshoot, NaNAndInfinityFollowIEEEComparisons) {
  // A NaN anchor or value adds nothing; an infinite value above a finite anchor makes the total
  // infinite.
  const std::vector<double> A = {kNaN, 1, 1};
  const std::vector<double> B = {5, kNaN, 2, kInf, 2, 3};
  EXPECT_EQ(totals(selection::overshoot_columnwise, A, 1, 3, B, 2, {1}),
            (std::vector<double>{0.0, kInf, 1.0 + 2.0}));
}

TEST(Overshoot, EmptyDimensionsLeaveTheTotalsZero) {
  const std::vector<double> A = {1, 2};
  for (Kernel kernel : {selection::overshoot_columnwise, selection::overshoot_anchorwise}) {
    EXPECT_EQ(bits(totals(kernel, A, 1, 2, {}, 0, {1})), bits(std::vector<double>{0.0, 0.0}))
        << "no value rows";
  }
  EXPECT_EQ(bits(totals(selection::overshoot_columnwise, A, 1, 2, {5, 5}, 1, {})),
            bits(std::vector<double>{0.0, 0.0}))
      << "no anchor";
}

TEST(Overshoot, TheAnchorPositionIsFormedInDouble) {
  // x = 2 - 2^-52 truncates to row 1. In column 1 the sum 2 + x rounds to 4, so the position is
  // 3: row 2 of that column, as trunc((offset + x) - 1.0) gives.
  const double x = 2.0 - std::numeric_limits<double>::epsilon();
  EXPECT_EQ(selection::anchor_position(0, x), 0);
  EXPECT_EQ(selection::anchor_position(2, x), 3);
  EXPECT_EQ(selection::anchor_position(2, 2.7), 3);
  const std::vector<double> A = {10, 20, 30, 40};
  EXPECT_EQ(totals(selection::overshoot_columnwise, A, 2, 2, {100, 100}, 1, {x}),
            (std::vector<double>{90, 60}));
}

}  // namespace
