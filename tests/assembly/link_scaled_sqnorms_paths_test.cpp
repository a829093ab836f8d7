// Every code path of the link_scaled_sqnorms core gives the reference path's bits: every row
// tail and pair tail of the vector forms, equal, repeated and reversed pairs, weights and data
// with zeros of both signs, subnormals, infinities and NaN, sums whose order shows in their
// last bits, and data large enough to be prefetched.
#include <gtest/gtest.h>

#include <vector>

#include "assembly/link_scaled_sqnorms.h"
#include "frame/simd.h"
#include "tests/support/bits.h"
#include "tests/support/pair_inputs.h"

namespace {

using frame::Index;
using frame::Path;
using testing_bits::bits;
using namespace pair_inputs;

struct Problem {
  Index M;
  Index N;
  std::vector<double> X;
  std::vector<double> I;
  std::vector<double> J;
  std::vector<double> weights;
};

Problem problem(std::mt19937_64& random, Index M, Index N, Index K, bool specials) {
  Problem p{M, N, data_matrix(random, M, N, specials), {}, {}, {}};
  const std::vector<double> P = pairs(random, K, N);
  for (Index i = 0; i < K; ++i) {
    p.I.push_back(P[static_cast<std::size_t>(2 * i)]);
    p.J.push_back(P[static_cast<std::size_t>(2 * i + 1)]);
  }
  for (Index c = 0; c < N; ++c) {
    p.weights.push_back(value(random, specials));
  }
  return p;
}

std::vector<double> scaled(Path path, const Problem& p) {
  const auto K = static_cast<Index>(p.I.size());
  std::vector<double> s(p.I.size(), -1.0);
  std::vector<double> scratch(static_cast<std::size_t>(p.M), -1.0);
  assembly::link_scaled_sqnorms(path, p.X.data(), p.M, p.N, p.I.data(), p.J.data(), K,
                                p.weights.data(), s.data(), scratch.data());
  return s;
}

TEST(LinkScaledSqnormsPaths, EveryPathGivesTheReferenceBits) {
  std::mt19937_64 random(7401);
  // Rows through two and a half row groups of the widest form, pairs through two rounds of it.
  for (Index M : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 31, 50}) {
    for (Index K : {0, 1, 2, 3, 4, 5, 7, 8, 9, 11, 12, 15, 16, 17, 40}) {
      for (bool specials : {false, true}) {
        const Problem p = problem(random, M, 7, K, specials);
        const std::vector<double> expected = scaled(Path::reference, p);
        for (Path path : runnable_paths()) {
          ASSERT_EQ(bits(scaled(path, p)), bits(expected))
              << frame::path_name(path) << ", M = " << M << ", K = " << K << ", specials "
              << specials;
        }
      }
    }
  }
}

TEST(LinkScaledSqnormsPaths, PrefetchedDataGivesTheReferenceBits) {
  std::mt19937_64 random(7402);
  for (Index M : {3, 64}) {
    Index N = 1;
    while (!frame::prefetch_pays(M, N)) {
      N *= 2;
    }
    const Problem p = problem(random, M, N, 205, true);
    const std::vector<double> expected = scaled(Path::reference, p);
    for (Path path : runnable_paths()) {
      EXPECT_EQ(bits(scaled(path, p)), bits(expected)) << frame::path_name(path) << ", M = " << M;
    }
  }
}

}  // namespace
