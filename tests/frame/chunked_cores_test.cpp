// The cores whose loops are split into chunks (frame/interrupts.h) over inputs of several
// chunks, on every path: each result has the bits of the same item formed on its own, with the
// routine that defines it, and a running total carries from one chunk to the next.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "assembly/link_scaled_sqnorms.h"
#include "distance/pair_sqnorms.h"
#include "distance/pair_sqnorms_capped.h"
#include "distance/sqdistance.h"
#include "frame/interrupts.h"
#include "hinge/margin_loss_split.h"
#include "hinge/smoothed_hinge.h"
#include "selection/bin_totals.h"
#include "tests/support/bits.h"
#include "tests/support/paths.h"

namespace {

using frame::Index;
using testing_bits::bits;

// Repeatable values in [shift, shift + scale), up to rounding. The state steps by unsigned
// arithmetic that wraps modulo 2^32, and its upper 24 bits divided by 2^24 give a fraction in [0,
// 1).
std::vector<double> uniform(Index count, std::uint32_t seed, double scale, double shift) {
  std::vector<double> out(static_cast<std::size_t>(count));
  std::uint32_t state = seed;
  for (double& x : out) {
    state = state * 1664525u + 1013904223u;
    x = static_cast<double>(state >> 8) / 16777216.0 * scale + shift;
  }
  return out;
}

// 1-based indices into 1..limit.
std::vector<double> indices(Index count, Index limit, std::uint32_t seed) {
  // The values lie in [1, limit + 1), so truncation gives 1..limit: for limit 50 a fraction near 1
  // gives about 50.99, which becomes 50.
  std::vector<double> out = uniform(count, seed, static_cast<double>(limit), 1.0);
  for (double& x : out) {
    x = static_cast<double>(static_cast<Index>(x));
  }
  return out;
}

TEST(ChunkedCores, PairDistancesOfSeveralChunksAreThoseOfEachPair) {
  constexpr Index M = 7;
  constexpr Index N = 50;
  // Three chunks and five more pairs: the count is no multiple of the granule 16, so the last
  // chunk is a short one.
  const Index K = 3 * frame::chunk_items(M + 1, 16) + 5;
  const std::vector<double> X = uniform(M * N, 1, 2.0, -1.0);
  const std::vector<double> P = indices(2 * K, N, 2);
  const std::vector<double> T = uniform(K, 3, 4.0, 0.0);
  std::vector<double> full(K);
  std::vector<double> bounded(K);
  for (Index i = 0; i < K; ++i) {
    // The 1-based index is truncated first and then shifted: index 3 starts at X + 2 * M.
    const double* a = X.data() + (static_cast<Index>(P[2 * i]) - 1) * M;
    const double* b = X.data() + (static_cast<Index>(P[2 * i + 1]) - 1) * M;
    full[i] = distance::column_sqdistance(a, b, M);
    // The core takes raw thresholds and the routine takes the bound, so 1.0 is added here. Bounds
    // lie in 1..5, while a distance over seven rows can reach 28.
    bounded[i] = distance::bounded_sqdistance(a, b, M, T[i] + 1.0);
  }
  for (frame::Path path : test_paths::runnable_paths()) {
    SCOPED_TRACE(frame::path_name(path));
    std::vector<double> D(K);
    distance::pair_sqnorms(path, X.data(), M, N, P.data(), K, D.data());
    EXPECT_EQ(bits(D), bits(full));
    // D still holds the full distances here, so a pair the capped core failed to write would show
    // wherever the two results differ.
    distance::pair_sqnorms_capped(path, X.data(), M, N, P.data(), K, T.data(), D.data());
    EXPECT_EQ(bits(D), bits(bounded));
  }
}

TEST(ChunkedCores, ScaledNormsOfSeveralChunksAreThoseOfEachPair) {
  constexpr Index M = 5;
  constexpr Index N = 40;
  const Index K = 3 * frame::chunk_items(M + 1, 16) + 7;
  const std::vector<double> X = uniform(M * N, 7, 2.0, -1.0);
  const std::vector<double> I = indices(K, N, 8);
  const std::vector<double> J = indices(K, N, 9);
  const std::vector<double> v = uniform(N, 10, 1.0, 0.5);
  std::vector<double> expected(K);
  for (Index p = 0; p < K; ++p) {
    const double* a = X.data() + (static_cast<Index>(I[p]) - 1) * M;
    const double* b = X.data() + (static_cast<Index>(J[p]) - 1) * M;
    // The weight belongs to the column named by I, not J, so swapping the two index lists would
    // change the result.
    const double w = v[static_cast<std::size_t>(I[p]) - 1];
    double sum = 0.0;
    for (Index r = 0; r < M; ++r) {
      const double d = a[r] - b[r];
      // The grouping (w * d) * d and the row order are part of the expected result: w * (d * d)
      // may round differently, and the comparison is by bits.
      sum = sum + ((w * d) * d);
    }
    expected[p] = sum;
  }
  for (frame::Path path : test_paths::runnable_paths()) {
    SCOPED_TRACE(frame::path_name(path));
    std::vector<double> s(K);
    std::vector<double> scratch(M);
    assembly::link_scaled_sqnorms(path, X.data(), M, N, I.data(), J.data(), K, v.data(), s.data(),
                                  scratch.data());
    EXPECT_EQ(bits(s), bits(expected));
  }
}

TEST(ChunkedCores, MarginsOfSeveralChunksAddUpAsOneLoop) {
  const Index K = 2 * frame::chunk_items(1, 16) + 9;
  // Margins spread over [-1, 2), so that the items do not all fall into one region.
  const std::vector<double> m = uniform(K, 4, 3.0, -1.0);
  double total = 0.0;
  std::vector<double> weights(K, 0.0);
  std::vector<double> slopes(K, 0.0);
  for (Index i = 0; i < K; ++i) {
    const hinge::Region r = hinge::region(m[i]);
    // Flat items add nothing to the total and keep the zeros that weights and slopes were filled
    // with.
    if (r != hinge::Region::flat) {
      // One running total over all items, in order. Summing each chunk from zero and adding the
      // partial sums could round differently and fail the comparison by bits.
      total = hinge::accumulate(total, hinge::loss_term(r, m[i]));
      weights[i] = hinge::weight(r, m[i]);
      slopes[i] = hinge::slope(r, m[i]);
    }
  }
  for (frame::Path path : test_paths::runnable_paths()) {
    SCOPED_TRACE(frame::path_name(path));
    // Filled with zeros before each path, so nothing carries over from the path before.
    std::vector<double> w(K, 0.0);
    std::vector<double> s(K, 0.0);
    EXPECT_EQ(bits(hinge::margin_loss_split(path, m.data(), K, w.data(), s.data())), bits(total));
    EXPECT_EQ(bits(w), bits(weights));
    EXPECT_EQ(bits(s), bits(slopes));
  }
}

TEST(ChunkedCores, BinTotalsOfSeveralChunksAreLeftToRightSums) {
  // Items of cost 1 with granule 1 give two full chunks and a remainder of three.
  const Index n = 2 * frame::chunk_items(1, 1) + 3;
  const std::vector<double> values = uniform(n, 5, 1.0, 0.0);
  const std::vector<double> bins = indices(n, 3, 6);
  std::vector<double> expected(3, 0.0);
  for (Index i = 0; i < n; ++i) {
    // Each bin is summed in item order, so the core has to carry all three totals across the chunk
    // borders to match the bits.
    expected[static_cast<std::size_t>(bins[i]) - 1] += values[i];
  }
  std::vector<double> totals(3, 0.0);
  selection::bin_totals(values.data(), bins.data(), n, totals.data());
  EXPECT_EQ(bits(totals), bits(expected));
}

}  // namespace
