#include <gtest/gtest.h>

#include <limits>
#include <new>

#include "frame/index.h"
#include "frame/scratch.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

TEST(TruncatesInto, AcceptsOnlyFiniteValuesWhoseIntegerPartIsInRange) {
  struct Case {
    double value;
    bool in_1_to_3;
  };
  const Case cases[] = {
      {1.0, true},    {3.0, true},     {3.9, true},     {0.999, false}, {0.0, false},
      {-0.5, false},  {4.0, false},    {kNaN, false},   {kInf, false},  {-kInf, false},
      {1e300, false}, {-1e300, false}, {9.3e18, false}, {2.0, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(frame::truncates_into(c.value, 1, 3), c.in_1_to_3) << c.value;
  }
  // The conversion formed in double first: 0.5 - 1.0 truncates to position 0.
  EXPECT_TRUE(frame::truncates_into(0.5 - 1.0, 0, 2));
  EXPECT_EQ(frame::shifted_position(0.5), 0);
  EXPECT_EQ(frame::shifted_position(2.7), 1);
  EXPECT_EQ(frame::one_based_position(3.9), 2);
}

TEST(Scratch, IsZeroFilledAndReportsAFailedAllocation) {
  frame::Scratch scratch(5);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(scratch.data()[i], 0.0);
  }
  EXPECT_EQ(frame::Scratch(0).data(), nullptr);
  EXPECT_THROW(frame::Scratch(-1), std::bad_alloc);
  EXPECT_THROW(frame::Scratch{std::numeric_limits<frame::Index>::max()}, std::bad_alloc);
  EXPECT_THROW(frame::Scratch(frame::Index{1} << 58), std::bad_alloc) << "2^61 bytes";
}

}  // namespace
