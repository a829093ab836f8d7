#include "selection/k_lowest.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "tests/support/bits.h"
#include "tests/support/paths.h"

namespace {

using testing_bits::bits;

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Selection {
  std::vector<double> values;
  std::vector<double> rows;
};

// k_lowest of A (M x N) with the fill value +Inf, outputs prepared as the gateway creates them,
// on every path this machine runs; the paths must agree bit for bit.
Selection select(const std::vector<double>& A, frame::Index M, frame::Index k, double fill = kInf) {
  const frame::Index N = M == 0 ? 1 : static_cast<frame::Index>(A.size()) / M;
  Selection first;
  for (frame::Path path : test_paths::runnable_paths()) {
    Selection out{std::vector<double>(static_cast<std::size_t>(k * N), 0.0),
                  std::vector<double>(static_cast<std::size_t>(k * N), 0.0)};
    selection::k_lowest(path, A.data(), M, N, k, fill, out.values.data(), out.rows.data());
    if (path == frame::Path::reference) {
      first = out;
    } else {
      EXPECT_EQ(bits(out.values), bits(first.values)) << frame::path_name(path);
      EXPECT_EQ(out.rows, first.rows) << frame::path_name(path);
    }
  }
  return first;
}

TEST(KLowest, OneColumnTiesInfinitiesAndNaN) {
  struct Case {
    const char* what;
    std::vector<double> column;
    frame::Index k;
    std::vector<double> values;
    std::vector<double> rows;
  };
  const Case cases[] = {
      {"a run of equal values stands in descending row order", {3, 3, 3}, 2, {3, 3}, {2, 1}},
      {"an equal value at the cut does not enter", {5, 5}, 1, {5}, {1}},
      {"the rows met first keep the last places", {2, 1, 2, 2}, 2, {1, 2}, {2, 1}},
      {"a new value goes before every equal kept value",
       {1, 2, 2, 3, 2},
       4,
       {1, 2, 2, 2},
       {1, 5, 3, 2}},
      {"+Inf never enters and shows row 0", {kInf, 1, kInf}, 3, {1, kInf, kInf}, {2, 0, 0}},
      {"-Inf enters like any value", {2, -kInf, 1}, 2, {-kInf, 1}, {2, 3}},
      {"NaN never enters", {kNaN, 2, kNaN, 1}, 3, {1, 2, kInf}, {4, 2, 0}},
      {"a column of NaN", {kNaN, kNaN}, 2, {kInf, kInf}, {0, 0}},
      {"k > M", {4, 1, 3}, 5, {1, 3, 4, kInf, kInf}, {2, 3, 1, 0, 0}},
      {"M = 0", {}, 2, {kInf, kInf}, {0, 0}},
  };
  for (const Case& c : cases) {
    const Selection got = select(c.column, static_cast<frame::Index>(c.column.size()), c.k);
    EXPECT_EQ(bits(got.values), bits(c.values)) << c.what;
    EXPECT_EQ(got.rows, c.rows) << c.what;
  }
}

TEST(KLowest, SignedZerosAreTiesAndKeepTheirSigns) {
  // +0 enters first; -0 ties with it and goes before it; the last +0 goes before both.
  Selection got = select({0.0, -0.0, 0.0}, 3, 3);
  EXPECT_EQ(bits(got.values), bits(std::vector<double>{0.0, -0.0, 0.0}));
  EXPECT_EQ(got.rows, (std::vector<double>{3, 2, 1}));
  // With k = 2 the +0 goes before the first -0, which then holds the last slot; the second -0
  // ties with it and stays out.
  got = select({-0.0, 0.0, -0.0}, 3, 2);
  EXPECT_EQ(bits(got.values), bits(std::vector<double>{0.0, -0.0}));
  EXPECT_EQ(got.rows, (std::vector<double>{2, 1}));
}

TEST(KLowest, ColumnsAreIndependentAndTheFillIsUsedAsGiven) {
  // Column 2 starts afresh: nothing of column 1's selection carries over.
  Selection got = select({1, 2, 3, 9, 8, 7}, 3, 2);
  EXPECT_EQ(got.values, (std::vector<double>{1, 2, 7, 8}));
  EXPECT_EQ(got.rows, (std::vector<double>{1, 2, 3, 2}));
  // The fill value bounds what may enter.
  got = select({12, 4, 10, 11}, 4, 2, 10.0);
  EXPECT_EQ(got.values, (std::vector<double>{4, 10}));
  EXPECT_EQ(got.rows, (std::vector<double>{2, 0}));
}

TEST(KLowest, ZeroSelectionSizeTouchesNoSlot) {
  const std::vector<double> A = {1, 2, 3, 4};
  for (frame::Path path : test_paths::runnable_paths()) {
    double values[1] = {-7.0};
    double rows[1] = {-7.0};
    selection::k_lowest(path, A.data(), 2, 2, 0, kInf, values, rows);
    EXPECT_EQ(values[0], -7.0) << frame::path_name(path);
    EXPECT_EQ(rows[0], -7.0) << frame::path_name(path);
  }
}

}  // namespace
