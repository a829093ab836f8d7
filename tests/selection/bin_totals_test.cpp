#include "selection/bin_totals.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/bits.h"

namespace {

using testing_bits::bits;

std::vector<double> binned(const std::vector<double>& values, const std::vector<double>& bins,
                           std::size_t count) {
  std::vector<double> totals(count, 0.0);
  selection::bin_totals(values.data(), bins.data(), static_cast<frame::Index>(values.size()),
                        totals.data());
  return totals;
}

TEST(BinTotals, SumsEachBinInValueOrder) {
  EXPECT_EQ(binned({1, 2, 3, 4}, {2, 1, 2, 3}, 4), (std::vector<double>{2, 4, 4, 0}));
  // Indices truncate: 1.9 is bin 1, 2.7 bin 2.
  EXPECT_EQ(binned({1, 2, 3}, {1.9, 2.7, 1}, 2), (std::vector<double>{4, 2}));
  // Each 1 is lost against the running 1e16; the other order keeps them.
  EXPECT_EQ(bits(binned({1e16, 1, 1}, {1, 1, 1}, 1)), bits(std::vector<double>{1e16}));
  EXPECT_EQ(bits(binned({1, 1, 1e16}, {1, 1, 1}, 1)), bits(std::vector<double>{1e16 + 2}));
  EXPECT_EQ(binned({}, {}, 3), (std::vector<double>{0, 0, 0}));
}

}  // namespace
