// Every code path of the k_lowest core gives the reference path's bits: every length of the
// block tail, values that enter at every lane of a block (also after an earlier lane of the
// same block has lowered the cut), ties of every kind, NaN, infinities and signed zeros,
// selection sizes around and far above the row count, and any fill value.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "selection/k_lowest.h"
#include "tests/support/bits.h"
#include "tests/support/paths.h"

namespace {

using frame::Index;
using frame::Path;
using testing_bits::bits;

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Selection {
  std::vector<double> values;
  std::vector<double> rows;
};

// Outputs as the gateway creates them: values anything, rows zero-filled.
Selection select(Path path, const std::vector<double>& A, Index M, Index N, Index k, double fill) {
  Selection out{std::vector<double>(static_cast<std::size_t>(k * N), -7.0),
                std::vector<double>(static_cast<std::size_t>(k * N), 0.0)};
  selection::k_lowest(path, A.data(), M, N, k, fill, out.values.data(), out.rows.data());
  return out;
}

// Every non-reference path against the reference on A.
void expect_paths_agree(const std::vector<double>& A, Index M, Index N, Index k, double fill) {
  const Selection expected = select(Path::reference, A, M, N, k, fill);
  for (Path path : test_paths::fast_paths()) {
    const Selection got = select(path, A, M, N, k, fill);
    ASSERT_EQ(bits(got.values), bits(expected.values))
        << frame::path_name(path) << ", M = " << M << ", N = " << N << ", k = " << k << ", fill "
        << fill;
    ASSERT_EQ(got.rows, expected.rows) << frame::path_name(path) << ", M = " << M << ", N = " << N
                                       << ", k = " << k << ", fill " << fill;
  }
}

// Column shapes: random values from a small palette (many ties, both zeros, subnormals,
// infinities, NaN), runs falling (every value enters) and rising (only the first k enter),
// and a run of one repeated value.
enum class Shape { palette, falling, rising, constant };

std::vector<double> column(std::mt19937_64& random, Shape shape, Index M) {
  const double palette[] = {-0.0, 0.0,   1.0,  1.0,    2.0,     -1.0,
                            kInf, -kInf, kNaN, 5e-324, -5e-324, 3.0};
  std::uniform_int_distribution<int> pick(0, 11);
  std::normal_distribution<double> normal;
  std::vector<double> c(static_cast<std::size_t>(M));
  for (Index r = 0; r < M; ++r) {
    double& x = c[static_cast<std::size_t>(r)];
    switch (shape) {
      case Shape::palette:
        x = pick(random) < 9 ? palette[pick(random)] : normal(random);
        break;
      case Shape::falling:
        x = static_cast<double>((M - r) / 2);  // falling in pairs of ties
        break;
      case Shape::rising:
        x = static_cast<double>(r / 3);
        break;
      case Shape::constant:
        x = 4.0;
        break;
    }
  }
  return c;
}

TEST(KLowestPaths, EveryPathGivesTheReferenceBits) {
  std::mt19937_64 random(6101);
  const double fills[] = {kInf, kNaN, 2.0, 0.0, -0.0, -kInf};
  for (Index M = 0; M <= 41; ++M) {
    for (Shape shape : {Shape::palette, Shape::falling, Shape::rising, Shape::constant}) {
      // Three columns, so that a column starts after a tail of the one before.
      std::vector<double> A;
      for (int c = 0; c < 3; ++c) {
        const std::vector<double> one = column(random, shape, M);
        A.insert(A.end(), one.begin(), one.end());
      }
      for (Index k : {Index{0}, Index{1}, Index{2}, Index{3}, Index{5}, Index{16}, Index{17},
                      M > 0 ? M - 1 : 0, M, M + 1, 2 * M + 3}) {
        for (double fill : fills) {
          expect_paths_agree(A, M, 3, k, fill);
        }
      }
    }
  }
}

// Long random columns: after the slots fill up, a value enters now and then, anywhere in a
// block, and the cut falls within a block.
TEST(KLowestPaths, LongColumnsGiveTheReferenceBits) {
  std::mt19937_64 random(6102);
  std::normal_distribution<double> normal;
  for (Index M : {Index{500}, Index{1037}}) {
    std::vector<double> A(static_cast<std::size_t>(M * 4));
    for (double& x : A) {
      x = std::round(normal(random) * 50.0) / 4.0;  // many ties at the cut
    }
    for (Index k : {1, 3, 8, 30, 100}) {
      expect_paths_agree(A, M, 4, k, kInf);
    }
  }
}

// A selection far above the row count: the reference moves all k slots on each insertion, the
// fast paths only those that hold values, with the same result.
TEST(KLowestPaths, ASelectionFarAboveTheRowCount) {
  std::mt19937_64 random(6103);
  std::vector<double> A = column(random, Shape::palette, 300);
  const std::vector<double> falling = column(random, Shape::falling, 300);
  A.insert(A.end(), falling.begin(), falling.end());
  expect_paths_agree(A, 300, 2, 40000, kInf);
  expect_paths_agree(A, 300, 2, 40000, 1.0);
}

}  // namespace
