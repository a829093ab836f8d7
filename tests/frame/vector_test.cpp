// The vector layer: every vocabulary this build compiles computes each lane as the same
// operation on one double does, so that a fast form written over it keeps the plain loop's
// bits on every instruction set. An instruction set added to the layer is checked here once
// its namespace is in frame/vector_paths.h.
#include "frame/vector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "frame/dispatch.h"

namespace {

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The same bits, or both NaN: which NaN operand an operation returns may follow the compiler's
// choice of operand order in the plain loop as well.
bool same(double x, double y) {
  if (x != x && y != y) {
    return true;
  }
  std::uint64_t a;
  std::uint64_t b;
  std::memcpy(&a, &x, sizeof a);
  std::memcpy(&b, &y, sizeof b);
  return a == b;
}

namespace scalar {
#include "tests/frame/vector_test_forms.h"
}  // namespace scalar

#define KERNELS_VECTOR_FORMS "tests/frame/vector_test_forms.h"
#include "frame/vector_paths.h"

TEST(VectorLayer, EveryVocabularyComputesAsOneDoubleDoes) {
  EXPECT_EQ(scalar::vocabulary_faults<frame::Scalar>(), std::vector<std::string>{});
  EXPECT_EQ(baseline::vocabulary_faults<baseline::Registers>(), std::vector<std::string>{});
  if (frame::runs(frame::Path::avx2)) {
    EXPECT_EQ(avx2::vocabulary_faults<avx2::Registers>(), std::vector<std::string>{});
  }
  if (frame::runs(frame::Path::avx512)) {
    EXPECT_EQ(avx512::vocabulary_faults<avx512::Registers>(), std::vector<std::string>{});
  }
}

// The baseline path holds the vector registers that every target of the processor has: a
// build that lost them would fall back to plain doubles, pass every comparison of bits and run
// at the speed of one lane.
TEST(VectorLayer, TheBaselinePathHoldsTheProcessorsVectorRegisters) {
#if defined(__aarch64__)
  EXPECT_TRUE((std::is_same<baseline::Registers, frame::Neon>::value));
#elif defined(__x86_64__) || defined(_M_X64)
  EXPECT_TRUE((std::is_same<baseline::Registers, frame::Sse2>::value));
#endif
}

}  // namespace
