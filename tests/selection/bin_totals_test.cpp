#include "selection/bin_totals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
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

// The form a call takes: the same bits as the plain loop wherever every index lies within, and,
// where one does not, a stop at the first such index with the sums of the values before it. The
// lengths cover a group of four and every remainder; the values span magnitudes, so that any
// other order of additions into a bin shows in its bits.
TEST(BinTotals, CheckedFormSumsAsThePlainLoopAndStopsAtTheFirstIndexOutside) {
  std::mt19937_64 random(5);
  std::uniform_int_distribution<int> bin(1, 3);
  std::uniform_int_distribution<int> exponent(-30, 30);
  const double kNaN = std::numeric_limits<double>::quiet_NaN();
  const double kInf = std::numeric_limits<double>::infinity();
  for (std::size_t n : {0, 1, 3, 4, 5, 8, 9, 11, 1001}) {
    std::vector<double> values(n);
    std::vector<double> bins(n);
    for (std::size_t i = 0; i < n; ++i) {
      values[i] = std::ldexp(1.0 + 0.1 * static_cast<double>(i), exponent(random));
      bins[i] = bin(random) + 0.5;
    }
    std::vector<double> totals(3, 0.0);
    EXPECT_EQ(selection::bin_totals_checked(values.data(), bins.data(),
                                            static_cast<frame::Index>(n), 3, totals.data()),
              static_cast<frame::Index>(n));
    EXPECT_EQ(bits(totals), bits(binned(values, bins, 3))) << n << " values";
    for (std::size_t at = 0; at < n && at < 12; ++at) {
      for (double outside :
           {0.0, 0.99, 4.0, -1.0, kNaN, kInf, -kInf, 1e300, 0x1p62, 0x1p63, -0x1p63}) {
        std::vector<double> spoilt = bins;
        spoilt[at] = outside;
        if (at + 2 < n) {
          spoilt[at + 2] = outside;  // a second one after it changes nothing
        }
        std::vector<double> partial(3, 0.0);
        EXPECT_EQ(selection::bin_totals_checked(values.data(), spoilt.data(),
                                                static_cast<frame::Index>(n), 3, partial.data()),
                  static_cast<frame::Index>(at))
            << n << " values, " << outside << " at " << at;
        const std::vector<double> before(values.begin(), values.begin() + at);
        EXPECT_EQ(bits(partial),
                  bits(binned(before, std::vector<double>(bins.begin(), bins.begin() + at), 3)));
      }
    }
  }
}

}  // namespace
