// The gateways' one-pass index check: on every path it accepts exactly the values that
// truncates_into accepts, value by value, at the borders of every range a host can give
// (including those where limit + 1 is no double), and it finds any offending value in any
// position of a vector form and its tail, reading only the strided values.
#include "frame/index_scan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "frame/index.h"
#include "tests/support/paths.h"

namespace {

using frame::Index;
using frame::Path;

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

using test_paths::runnable_paths;

// The two forms the gateways check: trunc(x) in 1..limit, and trunc(x - 1.0) in 0..limit-1.
struct Form {
  const char* name;
  double shift;
  Index lo;
  Index (*hi)(Index limit);
};
const Form kForms[] = {
    {"1-based", 0.0, 1, [](Index limit) { return limit; }},
    {"shifted", 1.0, 0, [](Index limit) { return limit - 1; }},
};

bool accepted(const Form& form, double x, Index limit) {
  return frame::truncates_into(x - form.shift, form.lo, form.hi(limit));
}

// Doubles at and next to every border that matters for `limit`.
std::vector<double> border_values(Index limit) {
  std::vector<double> centres = {0.0,
                                 1.0,
                                 2.0,
                                 -1.0,
                                 0.5,
                                 0x1p-1074,
                                 static_cast<double>(limit),
                                 static_cast<double>(limit) + 1.0,
                                 static_cast<double>(limit) - 1.0,
                                 static_cast<double>(limit) + 2.0,
                                 0x1p53,
                                 0x1p62,
                                 0x1p63,
                                 1e300};
  std::vector<double> values = {kNaN, -kNaN, kInf, -kInf, -0.0};
  for (double c : centres) {
    for (double sign : {1.0, -1.0}) {
      double x = sign * c;
      values.push_back(x);
      double up = x;
      double down = x;
      for (int step = 0; step < 2; ++step) {
        up = std::nextafter(up, kInf);
        down = std::nextafter(down, -kInf);
        values.push_back(up);
        values.push_back(down);
      }
    }
  }
  return values;
}

const Index kLimits[] = {0,
                         1,
                         2,
                         3,
                         7,
                         (Index{1} << 31) - 1,
                         (Index{1} << 53) - 1,
                         Index{1} << 53,
                         (Index{1} << 53) + 1,
                         (Index{1} << 54) + 3,
                         (Index{1} << 62) - 2,
                         (Index{1} << 62) - 1,
                         Index{1} << 62,
                         std::numeric_limits<Index>::max()};

TEST(IndexScan, AcceptsExactlyWhatTruncatesIntoAccepts) {
  for (Path path : runnable_paths()) {
    for (const Form& form : kForms) {
      for (Index limit : kLimits) {
        const frame::IndexBounds bounds = frame::truncation_bounds(form.lo, form.hi(limit));
        for (double x : border_values(limit)) {
          // Alone, and in every lane of a vector form and its tail.
          for (Index count = 1; count <= 9; ++count) {
            for (Index at = 0; at < count; ++at) {
              std::vector<double> values(static_cast<std::size_t>(count), 1.0 + form.shift);
              values[static_cast<std::size_t>(at)] = x;
              bool expected = true;
              for (double v : values) {
                expected = expected && accepted(form, v, limit);
              }
              ASSERT_EQ(
                  frame::scan_indices(path, values.data(), count, 1, form.shift, bounds).within,
                  expected)
                  << frame::path_name(path) << ", " << form.name << ", limit " << limit << ", x "
                  << x << " at " << at << " of " << count;
            }
          }
        }
      }
    }
  }
}

TEST(IndexScan, ReadsOnlyTheStridedValuesAndFindsTheLargest) {
  for (Path path : runnable_paths()) {
    for (Index stride : {1, 2, 3}) {
      for (Index count = 0; count <= 13; ++count) {
        const frame::IndexBounds bounds = frame::truncation_bounds(1, 20);
        // Exactly count * stride - stride + 1 values: nothing after the last index is read.
        const Index size = count > 0 ? (count - 1) * stride + 1 : 0;
        std::vector<double> values(static_cast<std::size_t>(size), kNaN);
        for (Index i = 0; i < count; ++i) {
          values[static_cast<std::size_t>(i * stride)] = 1.5 + static_cast<double>((i * 7) % 20);
        }
        double largest = -kInf;
        for (Index i = 0; i < count; ++i) {
          largest = std::fmax(largest, values[static_cast<std::size_t>(i * stride)]);
        }
        const frame::IndexScan scan =
            frame::scan_indices(path, values.data(), count, stride, 0.0, bounds);
        EXPECT_TRUE(scan.within) << frame::path_name(path) << ", stride " << stride;
        EXPECT_EQ(scan.largest, largest) << frame::path_name(path) << ", stride " << stride;
        for (Index at = 0; at < count; ++at) {
          std::vector<double> bad = values;
          bad[static_cast<std::size_t>(at * stride)] = 21.0;
          EXPECT_FALSE(frame::scan_indices(path, bad.data(), count, stride, 0.0, bounds).within)
              << frame::path_name(path) << ", stride " << stride << ", at " << at;
        }
      }
    }
  }
}

}  // namespace
