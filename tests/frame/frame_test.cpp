/*
 * Checks the helpers the kernels are built on: index truncation, scratch memory, splitting loops
 * into chunks, and pacing work between interrupt queries. The interrupt tests share one setting in
 * the test host: set_interrupt_after(n) restarts the question count and lets n questions pass
 * before answering "pending", and -1 means no interrupt. Tests that set an interrupt therefore put
 * -1 back at the end.
 */
#include <gtest/gtest.h>

#include <limits>
#include <new>
#include <utility>
#include <vector>

#include "frame/index.h"
#include "frame/interrupts.h"
#include "frame/scratch.h"
#include "test_host/test_host.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

TEST(TruncatesInto, AcceptsOnlyFiniteValuesWhoseIntegerPartIsInRange) {
  struct Case {
    double value;
    bool in_1_to_3;
  };
  // The range test applies to the integer part, so 3.9 passes as 3 and 0.999 fails as 0. 9.3e18
  // lies above 2^63 and would not fit a 64-bit integer, so it has to be refused before any
  // conversion.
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
  // shifted_position subtracts before truncating: 0.5 gives -0.5 and then 0, and 2.7 gives 1.7 and
  // then 1. one_based_position truncates first, so 3.9 gives 3 and then 2.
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
  // 2^58 doubles take 2^61 bytes, a size that still fits 64 bits, so here the allocation itself
  // has to fail. For the largest Index the byte count would already overflow.
  EXPECT_THROW(frame::Scratch(frame::Index{1} << 58), std::bad_alloc) << "2^61 bytes";
}

// The test host's interrupt query, found by name as in a deliverable, counts the questions.
TEST(InChunks, CoversEveryItemOnceInAlignedChunksAndAsksBetweenThem) {
  struct Case {
    frame::Index count;
    frame::Index cost;
    frame::Index granule;
  };
  const frame::Index work = frame::kChunkWork;
  // With cost work / 300 about 300 items fit a chunk, but starts must be multiples of 16, so a
  // chunk before the last holds at most 288. With cost 3 * work a single granule exceeds the
  // budget and is still taken whole.
  const Case cases[] = {
      {0, 1, 1},        {1, 1, 16},          {5 * work + 3, 1, 16}, {1000, work / 300, 16},
      {7, 3 * work, 1}, {100, 3 * work, 16}, {3 * work, 1, 1},
  };
  for (const Case& c : cases) {
    test_host::set_interrupt_after(-1);
    std::vector<std::pair<frame::Index, frame::Index>> chunks;
    frame::in_chunks(c.count, c.cost, c.granule,
                     [&](frame::Index first, frame::Index n) { chunks.emplace_back(first, n); });
    frame::Index next = 0;
    for (const auto& [first, n] : chunks) {
      EXPECT_EQ(first, next);
      EXPECT_EQ(first % c.granule, 0);
      EXPECT_GT(n, 0);
      EXPECT_TRUE(n * c.cost <= work || n <= c.granule) << "about one chunk of work";
      next = first + n;
    }
    EXPECT_EQ(next, c.count) << c.count << " items of cost " << c.cost;
    // Questions fall between chunks, so there is one fewer than chunks, and none for an empty
    // loop.
    const long long questions = chunks.empty() ? 0 : static_cast<long long>(chunks.size()) - 1;
    EXPECT_EQ(test_host::interrupt_queries(), questions);
  }
  // Pending from the second question: the third chunk never starts.
  test_host::set_interrupt_after(1);
  frame::Index done = 0;
  EXPECT_THROW(frame::in_chunks(10 * work, 1, 1, [&](frame::Index, frame::Index n) { done += n; }),
               frame::Interrupted);
  // The first question passes and the second stops the loop, after two chunks of work items each.
  EXPECT_EQ(done, 2 * work);
  test_host::set_interrupt_after(-1);
}

// The work of a step is held to a chunk's worth, whatever the sizes: no product or sum of
// them may overflow, as a gateway paces before its checks (a 2^62-row empty data matrix).
TEST(WorkOf, HeldToAChunkWithoutOverflow) {
  const frame::Index work = frame::kChunkWork;
  const frame::Index huge = std::numeric_limits<frame::Index>::max();
  EXPECT_EQ(frame::row_cost(0), 1);
  EXPECT_EQ(frame::row_cost(9), 10);
  // The cost is rows + 1, which would overflow for the largest Index, so it is held to one chunk.
  EXPECT_EQ(frame::row_cost(huge), work);
  struct Case {
    frame::Index items;
    frame::Index cost;
    frame::Index units;
  };
  // 4096 * 256 reaches the cap, while 4096 * 255 = 1044480 stays below it and is returned exactly.
  const Case cases[] = {
      {3, 5, 15},
      {0, huge, 0},
      {huge, 0, 0},
      {4096, 256, work},
      {4096, 255, 4096 * 255},
      {huge, 2, work},
      {2, huge, work},
      {huge, huge, work},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(frame::work_of(c.items, c.cost), c.units) << c.items << " x " << c.cost;
  }
}

TEST(Pacer, AsksOnceForEveryChunkOfWorkSpent) {
  test_host::set_interrupt_after(-1);
  frame::Pacer pacer;
  for (int i = 0; i < 10 * 64; ++i) {
    pacer.spend(frame::kChunkWork / 64);
  }
  // 640 spends of a 64th of a chunk make ten chunks but nine questions: none follows the last
  // chunk until more work is spent.
  EXPECT_EQ(test_host::interrupt_queries(), 9);
  test_host::set_interrupt_after(3);
  frame::Pacer stopped;
  frame::Index spent = 0;
  EXPECT_THROW(
      for (;;) {
        stopped.spend(1000);
        // Not reached when spend throws, so the step that asked the fatal question is not counted.
        spent += 1000;
      },
      frame::Interrupted);
  // Three questions pass and the fourth is "pending", so the work done lies between three and four
  // chunks, with some slack for steps of 1000.
  EXPECT_EQ(test_host::interrupt_queries(), 4);
  EXPECT_GT(spent, 3 * frame::kChunkWork);
  EXPECT_LT(spent, 4 * frame::kChunkWork + 2000);
  test_host::set_interrupt_after(-1);
}

}  // namespace
