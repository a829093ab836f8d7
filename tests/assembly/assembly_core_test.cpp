/*
 * Checks two sums of weighted rank-one matrices and a vector of weighted squared norms against
 * results that must match to the last bit. Helpers size the output and scratch buffers, hand raw
 * pointers to a core and return its output, so a case is just a few vectors. Tables of hand-worked
 * cases pin down both the values and the order of operations, since another order would round
 * differently. A final test draws random data and compares the two sums, entry by entry, with
 * functions that spell out the formulas. Throughout, indices are one-based doubles whose fraction
 * is dropped to select a column.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "assembly/link_rank1_sum.h"
#include "assembly/link_scaled_sqnorms.h"
#include "assembly/triplet_rank1_sum.h"
#include "tests/support/bits.h"
#include "tests/support/paths.h"

namespace {

using frame::Index;
using testing_bits::bits;

// A coordinate difference of this size squares to exactly 2^54, which puts a term big enough to
// absorb a 1 into a sum.
constexpr double k2p27 = 134217728.0;          // 2^27
// From here up neighbouring doubles are 4 apart: 2^54 + 1 rounds back to 2^54, but 2^54 + 3 rounds
// to 2^54 + 4. The order cases rest on this gap.
constexpr double k2p54 = 18014398509481984.0;  // 2^54

Index size_of(const std::vector<double>& v) { return static_cast<Index>(v.size()); }

// The rank-one sum of the triplets of a 1-row or M-row X, from a zero S, on `path`. An empty
// `weights` passes no weights at all: the core must not read them.
std::vector<double> triplet_sum(frame::Path path, Index M, const std::vector<double>& X,
                                const std::vector<double>& triplets,
                                const std::vector<double>& weights) {
  // Three indices make a triplet, stored one after another; an empty vector gives T = 0 and a call
  // that adds nothing.
  const Index T = size_of(triplets) / 3;
  std::vector<double> S(static_cast<std::size_t>(M * M), 0.0);
  // Scratch starts at -1, not 0, so that a core counting on cleared scratch would give a wrong sum
  // here.
  std::vector<double> scratch(
      static_cast<std::size_t>(assembly::triplet_rank1_sum_scratch(path, M, T)), -1.0);
  assembly::triplet_rank1_sum(path, X.data(), M, triplets.data(), T,
                              weights.empty() ? nullptr : weights.data(), S.data(), scratch.data());
  return S;
}

// The pair counterpart of triplet_sum: X is column-major with M rows, and `pairs` holds (i, j) one
// after another. The weights belong to points, not pairs, so their count follows the columns of X
// and not K.
std::vector<double> link_sum(frame::Path path, Index M, const std::vector<double>& X,
                             const std::vector<double>& pairs, const std::vector<double>& weights) {
  const Index K = size_of(pairs) / 2;
  std::vector<double> S(static_cast<std::size_t>(M * M), 0.0);
  std::vector<double> scratch(
      static_cast<std::size_t>(assembly::link_rank1_sum_scratch(path, M, K)), -1.0);
  assembly::link_rank1_sum(path, X.data(), M, pairs.data(), K,
                           weights.empty() ? nullptr : weights.data(), S.data(), scratch.data());
  return S;
}

// Returns one value per pair (I[k], J[k]). The output is prefilled with -1, so an entry the core
// leaves unwritten shows up even where the expected value is 0. The reference path alone runs
// here; the paths test compares the other paths with it.
std::vector<double> scaled_sqnorms(Index M, const std::vector<double>& X,
                                   const std::vector<double>& I, const std::vector<double>& J,
                                   const std::vector<double>& weights) {
  std::vector<double> s(I.size(), -1.0);
  std::vector<double> scratch(static_cast<std::size_t>(M), -1.0);
  // N is derived from the size of X; without rows that would divide by zero, so N is then 0.
  const Index N = M > 0 ? size_of(X) / M : 0;
  assembly::link_scaled_sqnorms(frame::Path::reference, X.data(), M, N, I.data(), J.data(),
                                size_of(I), weights.empty() ? nullptr : weights.data(), s.data(),
                                scratch.data());
  return s;
}

// One row of the two rank-one tables. `indices` holds triplets or pairs, `weights` one value per
// triplet or per point accordingly, and `expected` the M x M sum in column-major order.
struct SumCase {
  const char* what;
  Index M;
  std::vector<double> X;
  std::vector<double> indices;
  std::vector<double> weights;
  std::vector<double> expected;
};

// For a triplet (i, j, k) let c = x_i - x_k and b = x_i - x_j; the term is (c c' - b b') * w. In
// the worked example c = -3 and b = -1 in the first row, so the corner is 9 - 1 = 8.
TEST(TripletRank1Sum, ExactValuesAndOperationOrder) {
  const SumCase cases[] = {
      // b = (-1, 0), c = (-3, 0).
      {"worked example", 2, {0, 0, 1, 0, 3, 0}, {1, 2, 3}, {1}, {8, 0, 0, 0}},
      // c = (1, 3), b = (1, 1): (3 - 1) * 0.1 is 0.2; 3 * 0.1 - 1 * 0.1 would be 0.2 + 2^-54.
      {"the difference is scaled", 2, {1, 3, 0, 2, 0, 0}, {1, 2, 3}, {0.1}, {0, 0.2, 0.2, 0.8}},
      // Four identical triplets (c = 1, b = 0), each with the weight at its own position, summed
      // in ascending order: 2^54 absorbs each 1, while 1 + 1 + 1 first would reach 2^54 + 4.
      {"ascending triplets",
       1,
       {1, 0},
       {1, 1, 2, 1, 1, 2, 1, 1, 2, 1, 1, 2},
       {k2p54, 1, 1, 1},
       {k2p54}},
      {"ascending triplets, large last",
       1,
       {1, 0},
       {1, 1, 2, 1, 1, 2, 1, 1, 2, 1, 1, 2},
       {1, 1, 1, k2p54},
       {k2p54 + 4}},
      // Terms 2^54 - 2^54 = 0, then 1: separate sums of the two parts would give
      // (2^54 + 1) - 2^54 = 0.
      {"one sum, not two", 1, {k2p27, 0, k2p27 - 1}, {1, 2, 2, 1, 1, 3}, {1, 1}, {1}},
      // Near = far gives exactly zero; anchor = far gives -((b * b) * w); 2.9 selects column 2.
      {"near equals far", 2, {1, 2, 5, 7, 0, 1}, {1, 3, 3}, {3}, {0, 0, 0, 0}},
      {"anchor equals far", 2, {1, 2, 5, 7, 0, 1}, {1, 2.9, 1.5}, {0.5}, {-8, -10, -10, -12.5}},
      {"no triplets", 2, {1, 2}, {}, {}, {0, 0, 0, 0}},
      {"no rows", 0, {}, {1, 2, 3, 2, 2, 1}, {}, {}},
  };
  for (const frame::Path path : test_paths::runnable_paths()) {
    for (const SumCase& c : cases) {
      // Bits are compared so that a last-place difference fails, such as 0.2 against 0.2 + 2^-54.
      EXPECT_EQ(bits(triplet_sum(path, c.M, c.X, c.indices, c.weights)), bits(c.expected))
          << c.what << ", " << frame::path_name(path);
    }
  }
}

// A pair (i, j) adds d d' * v_i with d = x_i - x_j. For (1, 2), d = (-3, -4) gives 9, 12, 12, 16,
// and the weight 0.5 turns them into 4.5, 6, 6, 8.
TEST(LinkRank1Sum, ExactValuesAndOperationOrder) {
  const std::vector<double> X = {1, 2, 4, 6};  // columns (1, 2) and (4, 6)
  // The weights differ between the points, so taking the second point's weight by mistake would
  // turn 4.5 into 90.
  const std::vector<double> v = {0.5, 10};
  const SumCase cases[] = {
      {"worked example (1, 2)", 2, X, {1, 2}, v, {4.5, 6, 6, 8}},
      {"worked example (2, 1)", 2, X, {2, 1}, v, {90, 120, 120, 160}},
      // (3 * 3) * 0.1 is 0.9; 3 * (3 * 0.1) would be 0.9 + 2^-53.
      {"the product is scaled", 2, {3, 3, 0, 0}, {1, 2}, {0.1, 1}, {0.9, 0.9, 0.9, 0.9}},
      // Terms 2^54, 1, 1, 1 in ascending pair order.
      {"ascending pairs", 1, {k2p27, 0, 1}, {1, 2, 3, 2, 3, 2, 3, 2}, {1, 1, 1}, {k2p54}},
      {"ascending pairs, large last",
       1,
       {k2p27, 0, 1},
       {3, 2, 3, 2, 3, 2, 1, 2},
       {1, 1, 1},
       {k2p54 + 4}},
      // Pairs weighted by their first point, wherever they stand: 10 * 1 + 1 * 9 + 10 * 4.
      {"weight of the first point", 1, {0, 1, 3}, {2, 1, 1, 3, 2, 3}, {1, 10, 100}, {59}},
      // 1.9 selects column 1 and weight 1; 2.5 selects column 2.
      {"fractional indices", 2, X, {1.9, 2.5}, v, {4.5, 6, 6, 8}},
      {"equal indices", 2, X, {2, 2}, v, {0, 0, 0, 0}},
      {"no pairs", 2, X, {}, {}, {0, 0, 0, 0}},
      {"no rows", 0, {}, {1, 2, 2, 1}, {}, {}},
  };
  for (const frame::Path path : test_paths::runnable_paths()) {
    for (const SumCase& c : cases) {
      EXPECT_EQ(bits(link_sum(path, c.M, c.X, c.indices, c.weights)), bits(c.expected))
          << c.what << ", " << frame::path_name(path);
    }
  }
}

// An entry is the running sum over the rows of (v_i * d) * d. For (1, 2) that is (0.5 * 3) * 3 +
// (0.5 * 4) * 4 = 4.5 + 8 = 12.5; for (2, 1) the weight 10 gives 90 + 160 = 250.
TEST(LinkScaledSqnorms, ExactValuesAndOperationOrder) {
  const std::vector<double> X = {1, 2, 4, 6};  // columns (1, 2) and (4, 6)
  const std::vector<double> v = {0.5, 10};
  struct Case {
    const char* what;
    Index M;
    std::vector<double> X;
    std::vector<double> I;
    std::vector<double> J;
    std::vector<double> weights;
    std::vector<double> expected;
  };
  const Case cases[] = {
      {"worked example", 2, X, {1, 2}, {2, 1}, v, {12.5, 250}},
      // (0.1 * 3) * 3 is 0.9 + 2^-53; 0.1 * (3 * 3), or 0.1 times the sum, would be 0.9.
      {"the weight scales each term", 1, {3, 0}, {1}, {2}, {0.1, 1}, {0.9000000000000001}},
      // Terms 2^54, 1, 1, 1, 1 in one running sum. Four lanes would give 2^54 + 4, the reverse
      // order 2^54 + 4.
      {"one running sum", 5, {k2p27, 1, 1, 1, 1, 0, 0, 0, 0, 0}, {1}, {2}, {1, 1}, {k2p54}},
      {"equal indices", 2, X, {2, 1.5}, {2, 1}, v, {0, 0}},
      // 1.9 takes the weight of point 1, 2.5 selects column 2.
      {"fractional indices", 2, X, {1.9}, {2.5}, v, {12.5}},
      {"no rows: +0.0, weights unread", 0, {}, {1, 2}, {2, 1}, {}, {0.0, 0.0}},
      {"no pairs", 2, X, {}, {}, {}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bits(scaled_sqnorms(c.M, c.X, c.I, c.J, c.weights)), bits(c.expected)) << c.what;
  }
}

// Values spread over many binades, signs mixed, so that any change of order or any fused
// operation shows in the last bits.
std::vector<double> adversarial(std::mt19937_64& random, std::size_t count) {
  std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
  std::uniform_int_distribution<int> exponent(-20, 20);
  std::vector<double> values(count);
  for (double& x : values) {
    // Scaling by a power of two is exact here and keeps the random mantissa bits: 0.75 with
    // exponent -2 becomes 0.1875.
    x = std::ldexp(mantissa(random), exponent(random));
  }
  return values;
}

// Draws fractional indices that truncate to 1..N. The upper bound stays below N + 1: with N = 6 a
// draw of 6.99 still means column 6, whereas 7 would make the entry functions read past the end of
// X.
std::vector<double> random_indices(std::mt19937_64& random, std::size_t count, Index N) {
  std::uniform_real_distribution<double> index(1.0, static_cast<double>(N) + 0.999);
  std::vector<double> values(count);
  for (double& x : values) {
    x = index(random);
  }
  return values;
}

// Every entry, written out in the order the sums define, for the random inputs below.
double triplet_entry(Index M, const std::vector<double>& X, const std::vector<double>& triplets,
                     const std::vector<double>& w, Index m, Index n) {
  double entry = 0.0;
  for (std::size_t t = 0; t < w.size(); ++t) {
    // Truncate first, then subtract 1 for the zero-based column: 2.9 becomes 2, then 1.
    const Index i = static_cast<Index>(triplets[3 * t]) - 1;
    const Index j = static_cast<Index>(triplets[3 * t + 1]) - 1;
    const Index k = static_cast<Index>(triplets[3 * t + 2]) - 1;
    const double cm = X[i * M + m] - X[k * M + m];
    const double cn = X[i * M + n] - X[k * M + n];
    const double bm = X[i * M + m] - X[j * M + m];
    const double bn = X[i * M + n] - X[j * M + n];
    const double product_c = cm * cn;
    const double product_b = bm * bn;
    // The two products are subtracted before the weight is applied; scaling them separately would
    // round differently.
    const double difference = product_c - product_b;
    const double term = difference * w[t];
    // Each sum feeds the next, so the terms must be taken in triplet order to reproduce the bits.
    entry = term + entry;
  }
  return entry;
}

// Computes one entry of the pair sum. The loop counts pairs, not weights, because v has one value
// per point.
double link_entry(Index M, const std::vector<double>& X, const std::vector<double>& pairs,
                  const std::vector<double>& v, Index m, Index n) {
  double entry = 0.0;
  for (std::size_t t = 0; t < pairs.size() / 2; ++t) {
    const Index i = static_cast<Index>(pairs[2 * t]) - 1;
    const Index j = static_cast<Index>(pairs[2 * t + 1]) - 1;
    const double product = (X[i * M + m] - X[j * M + m]) * (X[i * M + n] - X[j * M + n]);
    // i is already zero-based, so it serves both as column and as weight position.
    const double term = product * v[static_cast<std::size_t>(i)];
    entry = term + entry;
  }
  return entry;
}

TEST(RankOneSums, AreExactlySymmetricAndKeepTheirOrderOnRandomInput) {
  // A fixed seed makes a failure repeatable. All draws share this generator, so adding or
  // reordering a draw changes the data that follow it.
  std::mt19937_64 random(4041);
  for (Index M : {1, 2, 3, 5, 8, 13}) {
    const Index N = 6;
    const std::size_t count = 17;
    const std::vector<double> X = adversarial(random, static_cast<std::size_t>(M * N));
    // One weight per triplet, while point_weights below has one per column of X.
    const std::vector<double> weights = adversarial(random, count);
    const std::vector<double> triplets = random_indices(random, 3 * count, N);
    const std::vector<double> pairs = random_indices(random, 2 * count, N);
    const std::vector<double> point_weights = adversarial(random, static_cast<std::size_t>(N));
    const std::vector<double> S = triplet_sum(frame::Path::reference, M, X, triplets, weights);
    const std::vector<double> L = link_sum(frame::Path::reference, M, X, pairs, point_weights);
    for (Index m = 0; m < M; ++m) {
      for (Index n = 0; n < M; ++n) {
        // mn and nm are mirror positions. Both triangles are visited, so an entry copied wrongly
        // across the diagonal is caught too.
        const std::size_t mn = static_cast<std::size_t>(m * M + n);
        const std::size_t nm = static_cast<std::size_t>(n * M + m);
        ASSERT_EQ(bits(S[mn]), bits(S[nm])) << "triplets, M = " << M << ", " << m << ", " << n;
        ASSERT_EQ(bits(L[mn]), bits(L[nm])) << "pairs, M = " << M << ", " << m << ", " << n;
        ASSERT_EQ(bits(S[mn]), bits(triplet_entry(M, X, triplets, weights, m, n)))
            << "triplets, M = " << M << ", " << m << ", " << n;
        ASSERT_EQ(bits(L[mn]), bits(link_entry(M, X, pairs, point_weights, m, n)))
            << "pairs, M = " << M << ", " << m << ", " << n;
      }
    }
  }
}

}  // namespace
