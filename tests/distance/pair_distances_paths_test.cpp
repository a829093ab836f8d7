// Every code path of the two pair distance cores gives the reference path's bits: every row
// tail and pair tail of the vector forms, repeated and reversed pairs, non-finite and
// subnormal data, early stops at every row group, and data large enough to be prefetched.
#include <gtest/gtest.h>

#include <vector>

#include "distance/pair_sqnorms.h"
#include "distance/pair_sqnorms_capped.h"
#include "distance/sqdistance.h"
#include "frame/simd.h"
#include "tests/support/bits.h"
#include "tests/support/pair_inputs.h"
#include "tests/support/pair_thresholds.h"

namespace {

using frame::Index;
using frame::Path;
using testing_bits::bits;
using namespace pair_inputs;

struct Problem {
  Index M;
  Index N;
  std::vector<double> X;
  std::vector<double> P;
  std::vector<double> T;
  Index K() const { return static_cast<Index>(P.size() / 2); }
};

Problem problem(std::mt19937_64& random, Index M, Index N, Index K, bool specials) {
  Problem p{M, N, data_matrix(random, M, N, specials), pairs(random, K, N), {}};
  p.T = thresholds(random, p.X, M, p.P);
  return p;
}

std::vector<double> sqnorms(Path path, const Problem& p) {
  std::vector<double> D(static_cast<std::size_t>(p.K()), -1.0);
  distance::pair_sqnorms(path, p.X.data(), p.M, p.N, p.P.data(), p.K(), D.data());
  return D;
}

std::vector<double> capped(Path path, const Problem& p) {
  std::vector<double> D(static_cast<std::size_t>(p.K()), -1.0);
  distance::pair_sqnorms_capped(path, p.X.data(), p.M, p.N, p.P.data(), p.K(), p.T.data(),
                                D.data());
  return D;
}

// Row counts through two and a half row groups of the widest form and past, pair counts
// through two rounds of the widest form and past it.
const Index kRows[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 17, 31, 50, 67};
const Index kPairCounts[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 13, 61};

TEST(PairDistancePaths, EveryPathGivesTheReferenceBits) {
  std::mt19937_64 random(8101);
  for (Index M : kRows) {
    for (Index K : kPairCounts) {
      for (bool specials : {false, true}) {
        const Problem p = problem(random, M, 7, K, specials);
        const std::vector<double> full = sqnorms(Path::reference, p);
        const std::vector<double> bounded = capped(Path::reference, p);
        for (Path path : runnable_paths()) {
          SCOPED_TRACE(::testing::Message() << frame::path_name(path) << ", M = " << M
                                            << ", K = " << K << ", specials " << specials);
          ASSERT_EQ(bits(sqnorms(path, p)), bits(full));
          ASSERT_EQ(bits(capped(path, p)), bits(bounded));
        }
      }
    }
  }
}

// The reference stops of these inputs fall on every row group, and each path stops there too.
TEST(PairDistancePaths, StopsAtEveryRowGroupAsTheReferenceDoes) {
  std::mt19937_64 random(8102);
  for (Index M : {4, 7, 16, 23, 50}) {
    const Problem p = problem(random, M, 20, 400, false);
    const std::vector<double> bounded = capped(Path::reference, p);
    // The group after which each pair stopped, if it did, by its result and its bound.
    std::vector<bool> stopped_at(static_cast<std::size_t>(M / 4), false);
    for (Index i = 0; i < p.K(); ++i) {
      const double* a = p.X.data() + frame::one_based_position(p.P[2 * i]) * M;
      const double* b = p.X.data() + frame::one_based_position(p.P[2 * i + 1]) * M;
      const std::vector<double> sums = group_sums(a, b, M);
      const double bound = p.T[static_cast<std::size_t>(i)] + 1.0;
      for (std::size_t g = 0; g < sums.size(); ++g) {
        if (sums[g] > bound) {
          ASSERT_EQ(bits(bounded[static_cast<std::size_t>(i)]), bits(sums[g]));
          stopped_at[g] = true;
          break;
        }
      }
    }
    for (std::size_t g = 0; g < stopped_at.size(); ++g) {
      EXPECT_TRUE(stopped_at[g]) << "M = " << M << ": no pair stops after group " << g + 1;
    }
    for (Path path : runnable_paths()) {
      EXPECT_EQ(bits(capped(path, p)), bits(bounded)) << frame::path_name(path) << ", M = " << M;
    }
  }
}

TEST(PairDistancePaths, PrefetchedDataGivesTheReferenceBits) {
  std::mt19937_64 random(8103);
  for (Index M : {5, 64}) {
    // Just past the size from which the columns of later pairs are fetched ahead.
    Index N = 1;
    while (!frame::prefetch_pays(M, N)) {
      N *= 2;
    }
    const Problem p = problem(random, M, N, 203, true);
    const std::vector<double> full = sqnorms(Path::reference, p);
    const std::vector<double> bounded = capped(Path::reference, p);
    for (Path path : runnable_paths()) {
      EXPECT_EQ(bits(sqnorms(path, p)), bits(full)) << frame::path_name(path) << ", M = " << M;
      EXPECT_EQ(bits(capped(path, p)), bits(bounded)) << frame::path_name(path) << ", M = " << M;
    }
  }
}

// A block of pairs of the hinge kernels is a range first..first+count-1 of the pairs: each
// range gives the distances of those pairs alone, whatever lies around it.
TEST(PairDistancePaths, ARangeOfPairsGivesThoseDistances) {
  std::mt19937_64 random(8104);
  const Problem p = problem(random, 13, 9, 40, true);
  const std::vector<double> bounded = capped(Path::reference, p);
  for (Path path : runnable_paths()) {
    for (Index first : {0, 1, 5, 37, 40}) {
      for (Index count = 0; first + count <= p.K() && count <= 11; ++count) {
        std::vector<double> D(static_cast<std::size_t>(count) + 1, -1.0);
        distance::bounded_pair_sqdistances(path, p.X.data(), p.M, p.N, p.P.data(), p.K(),
                                           p.T.data(), first, count, D.data());
        const std::vector<double> expected(bounded.begin() + first,
                                           bounded.begin() + first + count);
        EXPECT_EQ(bits(std::vector<double>(D.begin(), D.begin() + count)), bits(expected))
            << frame::path_name(path) << ", first " << first << ", count " << count;
        EXPECT_EQ(D[static_cast<std::size_t>(count)], -1.0) << "written past the range";
      }
    }
  }
}

// An empty pair list, as a host passes it, may have no storage at all: no path may form a
// pointer from it (the sanitizer builds catch one).
TEST(PairDistancePaths, AnEmptyPairListMayBeNull) {
  const std::vector<double> X(6, 1.0);
  for (Path path : runnable_paths()) {
    distance::pair_sqnorms(path, X.data(), 3, 2, nullptr, 0, nullptr);
    distance::pair_sqnorms_capped(path, X.data(), 3, 2, nullptr, 0, nullptr, nullptr);
  }
}

}  // namespace
