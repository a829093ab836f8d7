#include "test_host/valid_calls.h"

#include <algorithm>
#include <sstream>

namespace valid_calls {
namespace {

Input real(std::size_t rows, std::size_t cols, std::vector<double> values) {
  return Input{rows, cols, std::move(values)};
}

// The truncation of a value that the kernel has accepted as a count.
std::uint64_t count(double v) { return static_cast<std::uint64_t>(v); }

std::vector<Size> pair_distances(const std::vector<Given>& in) { return {{in[1].cols, 1}}; }
std::vector<Size> total(const std::vector<Given>&) { return {{1, 1}}; }
std::vector<Size> rank_one_sum(const std::vector<Given>& in) {
  return {{1, in[0].rows * in[0].rows}};
}
std::vector<Size> overshoot(const std::vector<Given>& in) { return {{1, in[0].cols}}; }

}  // namespace

const std::vector<Entry>& entries() {
  const Input data = real(3, 4, {0.1, 0.4, 0.2, 0.9, 0.3, 0.5, 0.7, 0.2, 0.6, 0.05, 0.8, 0.35});
  const Input pairs = real(2, 3, {1, 2, 3, 4, 4, 1});
  const Input thresholds = real(3, 1, {0.5, 2, 5});
  const Input point_weights = real(4, 1, {1, 2, 0.5, -1});
  const Input margins = real(1, 5, {-1, 0, 0.25, 0.9, 2});
  const Input anchors = real(4, 3, {3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8});
  const Input values = real(5, 3, {2, 7, 1, 8, 2, 8, 1, 8, 2, 8, 4, 5, 9, 0, 4});
  static const std::vector<Entry> table = {
      {"pair_sqnorms", 1, 1, {data, pairs}, pair_distances},
      {"pair_sqnorms_capped", 1, 1, {data, pairs, thresholds}, pair_distances},
      {"margin_loss", 1, 1, {real(5, 1, margins.values)}, total},
      {"margin_loss_split",
       3,
       3,
       {margins},
       [](const std::vector<Given>& in) {
         return std::vector<Size>{{1, 1}, {in[0].cols, 1}, {in[0].cols, 1}};
       }},
      {"margin_loss_slopes",
       2,
       2,
       {margins},
       [](const std::vector<Given>& in) {
         return std::vector<Size>{{1, 1}, {in[0].cols, 1}};
       }},
      {"pair_margin_loss", 1, 1, {data, pairs, thresholds}, total},
      {"pair_margin_loss_slopes",
       3,
       3,
       {data, pairs, thresholds, real(3, 1, {1, 2, 2}), real(1, 1, {2}), real(1, 1, {2})},
       [](const std::vector<Given>& in) {
         const std::uint64_t k = count(in[5].first);
         return std::vector<Size>{{1, 1}, {in[1].cols, k}, {in[1].cols, k}};
       }},
      {"triplet_rank1_sum",
       1,
       1,
       {data, real(3, 4, {1, 2, 3, 2, 3, 4, 4, 1, 2, 3, 3, 1}), real(4, 1, {1, -0.5, 2, 0.25})},
       rank_one_sum},
      {"link_rank1_sum", 1, 1, {data, real(2, 3, {1, 2, 3, 4, 2, 2}), point_weights}, rank_one_sum},
      {"link_scaled_sqnorms",
       1,
       1,
       {data, real(3, 1, {1, 3, 4}), real(3, 1, {2, 2, 1}), point_weights},
       [](const std::vector<Given>& in) {
         return std::vector<Size>{{in[1].rows * in[1].cols, 1}};
       }},
      {"metric_triplet_update",
       1,
       1,
       {data, real(3, 2, {1, 2, 3, 4, 1, 2}), real(3, 3, {1, 0, 0, 0, 1, 0, 0, 0, 1}),
        real(3, 2, {0.01, -0.02, 0.03, 0, 0.01, 0}), real(2, 1, {2, 1}), real(1, 1, {1}),
        real(1, 1, {0.1})},
       [](const std::vector<Given>& in) {
         return std::vector<Size>{{in[0].rows, in[0].rows}};
       }},
      {"k_lowest",
       2,
       2,
       {values, real(1, 1, {2})},
       [](const std::vector<Given>& in) {
         const std::uint64_t k = count(in[1].first);
         return std::vector<Size>{{k, in[0].cols}, {k, in[0].cols}};
       }},
      {"overshoot_columnwise", 3, 1, {anchors, values, real(2, 1, {1, 4})}, overshoot},
      {"overshoot_anchorwise",
       3,
       1,
       {anchors, real(5, 2, {2, 7, 1, 8, 2, 8, 1, 8, 2, 8}), real(2, 1, {2, 3})},
       overshoot},
      {"bin_totals",
       1,
       1,
       {real(5, 1, {1, 2, 3, 4, 5}), real(5, 1, {1, 3, 2, 3, 1}), real(1, 1, {3})},
       [](const std::vector<Given>& in) {
         return std::vector<Size>{{count(in[2].first), 1}};
       }},
  };
  return table;
}

const Entry* find(const std::string& kernel) {
  for (const Entry& e : entries()) {
    if (kernel == e.name) {
      return &e;
    }
  }
  return nullptr;
}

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
