/*
 * Holds a table with one row per kernel: a small fixed call, a function that derives the output
 * sizes from the inputs, and a generator that appends many random calls. The generators draw all
 * their numbers from the Random they are given, so adding, removing or reordering a draw changes
 * every later call from the same source. Those for pair and triplet kernels go through pair_calls
 * and supply only the inputs that differ. Lookup by name and the check against a list of kernels
 * both walk the same table.
 */
#include "test_host/valid_calls.h"

#include <algorithm>
#include <sstream>

#include "test_host/stress_calls.h"

namespace valid_calls {
namespace {

Input real(std::size_t rows, std::size_t cols, std::vector<double> values) {
  return Input{rows, cols, std::move(values)};
}

// The truncation of a value that the kernel has accepted as a count.
std::uint64_t count(double v) { return static_cast<std::uint64_t>(v); }

// One row per column of the second input: the table's 2 x 3 pair matrix gives a 3 x 1 output.
std::vector<Size> pair_distances(const std::vector<Given>& in) { return {{in[1].cols, 1}}; }
std::vector<Size> total(const std::vector<Given>&) { return {{1, 1}}; }
// A square of the data's row count laid out as one row: 3 data rows give 1 x 9, however many
// columns or pairs there are.
std::vector<Size> rank_one_sum(const std::vector<Given>& in) {
  return {{1, in[0].rows * in[0].rows}};
}
// Depends on the first input's columns alone: the 4 x 3 anchors give 1 x 3 for any number of
// selected rows.
std::vector<Size> overshoot(const std::vector<Given>& in) { return {{1, in[0].cols}}; }

// The generated calls of each kernel (Entry::stress).
using namespace stress;

void no_extra(Call&, Random&, std::size_t, std::size_t, std::size_t) {}

// One threshold per pair, so K = 0 still adds an input, of size 0 x 1.
void with_thresholds(Call& c, Random& r, std::size_t, std::size_t, std::size_t K) {
  c.inputs.push_back(matrix(K, 1, values(r, K, 15)));
}

void pair_distance_calls(std::vector<Call>& calls, Random& r) { pair_calls(calls, r, 1, no_extra); }

void pair_threshold_calls(std::vector<Call>& calls, Random& r) {
  pair_calls(calls, r, 1, with_thresholds);
}

void pair_slope_calls(std::vector<Call>& calls, Random& r) {
  // The inputs are appended in the order the kernel's table row has: thresholds, a group per pair,
  // one chosen group, then the group count, which the size function reads as in[5].
  pair_calls(calls, r, 3, [](Call& c, Random& q, std::size_t, std::size_t, std::size_t K) {
    const std::size_t groups = 1 + q.below(4);
    c.inputs.push_back(matrix(K, 1, values(q, K, 15)));
    std::vector<double> G = indices(q, K, groups);
    // The test of K comes first because below(0) would take a remainder by zero.
    if (K > 0 && q.chance(10)) {
      G[q.below(K)] = invalid_index(q, groups);  // an error only where that pair is not flat
    }
    c.inputs.push_back(matrix(K, 1, G));
    c.inputs.push_back(scalar(q.chance(10) ? invalid_index(q, groups) : index(q, groups)));
    c.inputs.push_back(scalar(static_cast<double>(groups)));
  });
}

void link_weight_calls(std::vector<Call>& calls, Random& r) {
  pair_calls(calls, r, 1, [](Call& c, Random& q, std::size_t, std::size_t N, std::size_t) {
    // One weight per data column, not per pair, hence N values.
    c.inputs.push_back(matrix(N, 1, values(q, N, 15)));
  });
}

// Its index vectors are the two rows of the generated pair matrix.
void link_index_vector_calls(std::vector<Call>& calls, Random& r) {
  pair_calls(calls, r, 1, [](Call& c, Random& q, std::size_t, std::size_t N, std::size_t K) {
    const std::vector<double> P = c.inputs[1].values;
    std::vector<double> I(K);
    std::vector<double> J(K);
    for (std::size_t i = 0; i < K; ++i) {
      // The pair matrix is stored by columns, so pair i lies at 2 * i and 2 * i + 1: {1, 2, 3, 4,
      // 4, 1} gives I = {1, 3, 4} and J = {2, 4, 1}. An invalid index that pair_calls put into the
      // matrix is carried over into one of them.
      I[i] = P[2 * i];
      J[i] = P[2 * i + 1];
    }
    c.inputs[1] = matrix(K, 1, I);
    c.inputs.push_back(matrix(1, K, J));
    c.inputs.push_back(matrix(N, 1, values(q, N, 15)));
  });
}

void triplet_calls(std::vector<Call>& calls, Random& r) {
  pair_calls(calls, r, 1, [](Call& c, Random& q, std::size_t, std::size_t N, std::size_t K) {
    std::vector<double> T = indices(q, 3 * K, N);
    if (K > 0 && q.chance(8)) {
      // Replacing the pair matrix below also discards the invalid index that pair_calls plants in
      // it, so this draw is the only source of invalid triplet indices.
      T[q.below(3 * K)] = invalid_index(q, N);
    }
    c.inputs[1] = matrix(3, K, T);
    c.inputs.push_back(matrix(K, 1, values(q, K, 15)));
  });
}

// Margins around the hinge's corners, then anything, in a row or a column.
template <int nlhs>
void margin_calls(std::vector<Call>& calls, Random& r) {
  for (std::size_t n : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 15, 16, 17, 31, 33, 127, 128, 129, 1000}) {
    // The same lengths with no adversarial values, with a few, and with mostly such values.
    for (unsigned adversarial : {0u, 10u, 60u}) {
      Call c{{}, nlhs};
      std::vector<double> m = values(r, n, adversarial);
      for (double& x : m) {
        if (r.chance(30)) {
          // Gives a multiple of 0.25 from -1 to 1. The 1e-17 is lost to rounding on all of them
          // but zero: a draw of 4 gives 0, which it turns into a tiny positive margin.
          x = static_cast<double>(r.below(9)) * 0.25 - 1.0 + (r.chance(50) ? 1e-17 : 0.0);
        }
      }
      c.inputs.push_back(r.chance(50) ? matrix(n, 1, m) : matrix(1, n, m));
      calls.push_back(std::move(c));
    }
  }
}

void lowest_calls(std::vector<Call>& calls, Random& r) {
  for (std::size_t M : {0, 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 33, 100, 1000}) {
    // Besides small counts, k is also exactly the number of rows and two more than there are.
    for (std::size_t k : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{3},
                          std::size_t{5}, M, M + 2}) {
      const std::size_t N = r.below(4);
      Call c{{}, 2};
      // Few distinct values, so that ties compete for the last places.
      std::vector<double> A = values(r, M * N, 20);
      for (double& x : A) {
        if (r.chance(40)) {
          x = static_cast<double>(r.below(4));
        }
      }
      c.inputs.push_back(matrix(M, N, A));
      // A fraction must not change the count: 2.5 is truncated to 2 by the size function.
      c.inputs.push_back(scalar(static_cast<double>(k) + (r.chance(30) ? 0.5 : 0)));
      calls.push_back(std::move(c));
    }
  }
  // Apart from -0.5, which truncates to zero, none of these has a defined conversion to an
  // unsigned integer, so count() may be applied only after the kernel has accepted the value.
  for (double k : {-1.0, kNaN, kNegativeNaN, kInf, 1e300, -0.5}) {
    Call c{{}, 2};
    c.inputs.push_back(matrix(3, 2, values(r, 6, 0)));
    c.inputs.push_back(scalar(k));
    calls.push_back(std::move(c));
  }
}

// The values have a column per data column (columnwise) or per selected row.
template <bool columnwise>
void overshoot_calls(std::vector<Call>& calls, Random& r) {
  for (std::size_t m : {0, 1, 3, 8}) {
    for (std::size_t p : {0, 1, 2, 3, 4, 5, 7, 8, 9, 16, 17, 33, 100}) {
      const std::size_t n = r.below(6);
      // With no rows to select from, the selection must be empty too, since an index in 1..0
      // cannot be drawn.
      const std::size_t rows = m == 0 ? 0 : r.below(6);
      Call c{{}, static_cast<int>(1 + r.below(3))};
      c.inputs.push_back(matrix(m, n, values(r, m * n, 10)));
      std::vector<double> R = m == 0 ? std::vector<double>() : indices(r, rows, m);
      if (rows > 0 && r.chance(10)) {
        R[r.below(rows)] = invalid_index(r, m);
      }
      // With 4 x 3 anchors and two selected rows, the values need 3 columns in the columnwise form
      // and 2 in the other.
      const std::size_t value_cols = columnwise ? n : rows;
      c.inputs.push_back(matrix(p, value_cols, values(r, p * value_cols, 10)));
      c.inputs.push_back(matrix(rows, 1, R));
      calls.push_back(std::move(c));
    }
  }
}

// A metric near the identity, small perturbations, every visit order.
void metric_update_calls(std::vector<Call>& calls, Random& r) {
  for (std::size_t d : {1, 2, 3, 4, 5, 7, 8, 9, 17}) {
    for (std::size_t T : {1, 2, 3, 5, 8}) {
      const std::size_t N = 2 + r.below(6);
      Call c{{}, 1};
      c.inputs.push_back(matrix(d, N, values(r, d * N, 5)));
      c.inputs.push_back(matrix(3, T, indices(r, 3 * T, N)));
      std::vector<double> W(d * d, 0.0);
      for (std::size_t i = 0; i < d; ++i) {
        for (std::size_t j = i; j < d; ++j) {
          // Each draw is written to both mirrored places, so W is exactly symmetric. The zero
          // percentage keeps infinities and NaNs out of it.
          W[i * d + j] = W[j * d + i] = (i == j ? 1.0 : 0.0) + value(r, 0) * 0x1p-6;
        }
      }
      c.inputs.push_back(matrix(d, d, W));
      std::vector<double> perturbation = values(r, d * T, 5);
      for (double& x : perturbation) {
        x *= 0x1p-8;
      }
      c.inputs.push_back(matrix(d, T, perturbation));
      // The T entries are drawn independently, so this need not be a permutation: a triplet can
      // appear twice and another not at all.
      c.inputs.push_back(matrix(T, 1, indices(r, T, T)));
      c.inputs.push_back(scalar(static_cast<double>(1 + r.below(40))));
      c.inputs.push_back(scalar(0.125 * static_cast<double>(r.below(4))));
      calls.push_back(std::move(c));
    }
  }
}

void bin_calls(std::vector<Call>& calls, Random& r) {
  for (std::size_t n : {0, 1, 2, 3, 4, 5, 7, 8, 9, 16, 17, 33, 1000}) {
    for (std::size_t B : {1, 2, 3, 10, 64}) {
      Call c{{}, 1};
      c.inputs.push_back(matrix(n, 1, values(r, n, 15)));
      std::vector<double> I = indices(r, n, B);
      if (n > 0 && r.chance(10)) {
        I[r.below(n)] = invalid_index(r, B);
      }
      c.inputs.push_back(matrix(1, n, I));
      // The invalid draw can be B + 1, which is still a whole number of bins and leaves valid
      // indices in range.
      c.inputs.push_back(scalar(r.chance(10) ? invalid_index(r, B) : static_cast<double>(B)));
      calls.push_back(std::move(c));
    }
  }
}

}  // namespace

// The table is built on the first call and lives until the program ends, so references to it and
// the pointers from find() stay valid.
const std::vector<Entry>& entries() {
  const Input data = real(3, 4, {0.1, 0.4, 0.2, 0.9, 0.3, 0.5, 0.7, 0.2, 0.6, 0.05, 0.8, 0.35});
  // Read by columns, these are the pairs (1, 2), (3, 4) and (4, 1), which reach both the first and
  // the last of the four data columns.
  const Input pairs = real(2, 3, {1, 2, 3, 4, 4, 1});
  const Input thresholds = real(3, 1, {0.5, 2, 5});
  const Input point_weights = real(4, 1, {1, 2, 0.5, -1});
  const Input margins = real(1, 5, {-1, 0, 0.25, 0.9, 2});
  const Input anchors = real(4, 3, {3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8});
  // Within this function the name hides the generator stress::values.
  const Input values = real(5, 3, {2, 7, 1, 8, 2, 8, 1, 8, 2, 8, 4, 5, 9, 0, 4});
  static const std::vector<Entry> table = {
      {"pair_sqnorms", 1, 1, {data, pairs}, pair_distances, pair_distance_calls},
      {"pair_sqnorms_capped",
       1,
       1,
       {data, pairs, thresholds},
       pair_distances,
       pair_threshold_calls},
      {"margin_loss", 1, 1, {real(5, 1, margins.values)}, total, margin_calls<1>},
      {"margin_loss_split",
       3,
       3,
       {margins},
       [](const std::vector<Given>& in) {
         // The table's margins are a row, so the column count is their number: 5 margins give a 1
         // x 1 loss and two 5 x 1 outputs.
         return std::vector<Size>{{1, 1}, {in[0].cols, 1}, {in[0].cols, 1}};
       },
       margin_calls<3>},
      {"margin_loss_slopes",
       2,
       2,
       {margins},
       [](const std::vector<Given>& in) {
         return std::vector<Size>{{1, 1}, {in[0].cols, 1}};
       },
       margin_calls<2>},
      {"pair_margin_loss", 1, 1, {data, pairs, thresholds}, total, pair_threshold_calls},
      {"pair_margin_loss_slopes",
       3,
       3,
       {data, pairs, thresholds, real(3, 1, {1, 2, 2}), real(1, 1, {2}), real(1, 1, {2})},
       [](const std::vector<Given>& in) {
         // The sixth input sets the columns of the last two outputs: 3 pairs and a count of 2 give
         // 3 x 2 each.
         const std::uint64_t k = count(in[5].first);
         return std::vector<Size>{{1, 1}, {in[1].cols, k}, {in[1].cols, k}};
       },
       pair_slope_calls},
      {"triplet_rank1_sum",
       1,
       1,
       {data, real(3, 4, {1, 2, 3, 2, 3, 4, 4, 1, 2, 3, 3, 1}), real(4, 1, {1, -0.5, 2, 0.25})},
       rank_one_sum,
       triplet_calls,
       {{0, kBeyondSigned}, {0, 0}, {1, 0}}},
      {"link_rank1_sum",
       1,
       1,
       {data, real(2, 3, {1, 2, 3, 4, 2, 2}), point_weights},
       rank_one_sum,
       link_weight_calls,
       {{0, kBeyondSigned}, {0, 0}, {1, 0}}},
      {"link_scaled_sqnorms",
       1,
       1,
       {data, real(3, 1, {1, 3, 4}), real(3, 1, {2, 2, 1}), point_weights},
       [](const std::vector<Given>& in) {
         // The product counts the elements of a row or a column alike, and link_index_vector_calls
         // passes this input as a column.
         return std::vector<Size>{{in[1].rows * in[1].cols, 1}};
       },
       link_index_vector_calls,
       {{0, kBeyondSigned}, {0, 0}, {0, 0}, {1, 0}}},
      {"metric_triplet_update",
       1,
       1,
       {data, real(3, 2, {1, 2, 3, 4, 1, 2}), real(3, 3, {1, 0, 0, 0, 1, 0, 0, 0, 1}),
        real(3, 2, {0.01, -0.02, 0.03, 0, 0.01, 0}), real(2, 1, {2, 1}), real(1, 1, {1}),
        real(1, 1, {0.1})},
       [](const std::vector<Given>& in) {
         return std::vector<Size>{{in[0].rows, in[0].rows}};
       },
       metric_update_calls},
      {"k_lowest",
       2,
       2,
       {values, real(1, 1, {2})},
       [](const std::vector<Given>& in) {
         // The row count is k as given, not capped at the rows of the data: k = 2 on the 5 x 3
         // values gives two 2 x 3 outputs.
         const std::uint64_t k = count(in[1].first);
         return std::vector<Size>{{k, in[0].cols}, {k, in[0].cols}};
       },
       lowest_calls,
       {{0, kBeyondSigned}, {1, 1}}},
      {"overshoot_columnwise",
       3,
       1,
       {anchors, values, real(2, 1, {1, 4})},
       overshoot,
       overshoot_calls<true>,
       {{0, kBeyondSigned}, {0, kBeyondSigned}, {0, 0}}},
      {"overshoot_anchorwise",
       3,
       1,
       {anchors, real(5, 2, {2, 7, 1, 8, 2, 8, 1, 8, 2, 8}), real(2, 1, {2, 3})},
       overshoot,
       overshoot_calls<false>,
       {{0, kBeyondSigned}, {0, 0}, {0, 0}}},
      {"bin_totals",
       1,
       1,
       {real(5, 1, {1, 2, 3, 4, 5}), real(5, 1, {1, 3, 2, 3, 1}), real(1, 1, {3})},
       [](const std::vector<Given>& in) {
         // The size comes from the bin count, not from the largest index, so bins that no index
         // names still have a row.
         return std::vector<Size>{{count(in[2].first), 1}};
       },
       bin_calls},
  };
  return table;
}

// Returns null for a name that is not in the table, so callers have to test the result.
const Entry* find(const std::string& kernel) {
  for (const Entry& e : entries()) {
    if (kernel == e.name) {
      return &e;
    }
  }
  return nullptr;
}

// Compares the whitespace-separated names with the table in both directions and returns one phrase
// per mismatch, or an empty string when they agree. An unknown name listed twice is reported
// twice, while a repeated known name goes unnoticed.
std::string complete(const std::string& names) {
  std::istringstream words(names);
  std::vector<std::string> listed;
  for (std::string name; words >> name;) {
    listed.push_back(name);
  }
  std::string problems;
  for (const std::string& name : listed) {
    if (find(name) == nullptr) {
      problems += " " + name + " has no valid call;";
    }
  }
  for (const Entry& e : entries()) {
    if (std::find(listed.begin(), listed.end(), e.name) == listed.end()) {
      problems += std::string(" ") + e.name + " is not a listed kernel;";
    }
  }
  return problems;
}

}  // namespace valid_calls
