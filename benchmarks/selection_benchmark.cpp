// The selection and accumulation cores on every path this machine runs, the reference form
// (the plain loop) first, at toolbox sizes. Every repeat takes the next of a few inputs drawn
// beforehand, so that no branch predictor learns one. "per_unit" is the time per element of the
// data matrix (k_lowest), per comparison of a value with an anchor (overshoot) or per value
// (bin_totals).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <limits>
#include <random>
#include <vector>

#include "frame/dispatch.h"
#include "frame/index_scan.h"
#include "selection/bin_totals.h"
#include "selection/k_lowest.h"
#include "selection/overshoot.h"

namespace {

using frame::Index;
using frame::Path;

constexpr int kInputs = 3;  // inputs drawn per benchmark, taken in turn

std::vector<double> normal(std::mt19937_64& random, Index count) {
  std::normal_distribution<double> value;
  std::vector<double> out(static_cast<std::size_t>(count));
  for (double& x : out) {
    x = value(random);
  }
  return out;
}

std::vector<double> whole(std::mt19937_64& random, Index count, int limit) {
  std::uniform_int_distribution<int> value(1, limit);
  std::vector<double> out(static_cast<std::size_t>(count));
  for (double& x : out) {
    x = value(random);
  }
  return out;
}

bool skipped(benchmark::State& state, Path path) {
  if (!frame::runs(path)) {
    state.SkipWithError("this processor does not run the path");
    return true;
  }
  return false;
}

void report(benchmark::State& state, double units_per_call) {
  state.counters["per_unit"] = benchmark::Counter(
      units_per_call, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Arguments: M, N, k.
void BM_KLowest(benchmark::State& state, Path path) {
  if (skipped(state, path)) {
    return;
  }
  const Index M = state.range(0);
  const Index N = state.range(1);
  const Index k = state.range(2);
  std::mt19937_64 random(11);
  std::vector<std::vector<double>> inputs;
  for (int i = 0; i < kInputs; ++i) {
    inputs.push_back(normal(random, M * N));
  }
  std::vector<double> values(static_cast<std::size_t>(k * N));
  std::vector<double> rows(static_cast<std::size_t>(k * N));
  const double fill = std::numeric_limits<double>::infinity();
  int turn = 0;
  for (auto _ : state) {
    std::fill(rows.begin(), rows.end(), 0.0);  // as the host creates it
    selection::k_lowest(path, inputs[turn].data(), M, N, k, fill, values.data(), rows.data());
    benchmark::DoNotOptimize(values.data());
    benchmark::DoNotOptimize(rows.data());
    turn = (turn + 1) % kInputs;
  }
  report(state, static_cast<double>(M * N));
}

// Arguments: rows and columns of A, anchor rows L, value rows MB.
template <bool kAnchorwise>
void BM_Overshoot(benchmark::State& state, Path path) {
  if (skipped(state, path)) {
    return;
  }
  const Index MA = state.range(0);
  const Index NA = state.range(1);
  const Index L = state.range(2);
  const Index MB = state.range(3);
  const Index NB = kAnchorwise ? L : NA;
  std::mt19937_64 random(12);
  struct Input {
    std::vector<double> A, B, R;
  };
  std::vector<Input> inputs;
  for (int i = 0; i < kInputs; ++i) {
    inputs.push_back(
        {normal(random, MA * NA), normal(random, MB * NB), whole(random, L, static_cast<int>(MA))});
  }
  std::vector<double> totals(static_cast<std::size_t>(NA));
  int turn = 0;
  for (auto _ : state) {
    const Input& in = inputs[turn];
    std::fill(totals.begin(), totals.end(), 0.0);
    if (kAnchorwise) {
      selection::overshoot_anchorwise(path, in.A.data(), MA, NA, in.B.data(), MB, in.R.data(), L,
                                      totals.data());
    } else {
      selection::overshoot_columnwise(path, in.A.data(), MA, NA, in.B.data(), MB, in.R.data(), L,
                                      totals.data());
    }
    benchmark::DoNotOptimize(totals.data());
    turn = (turn + 1) % kInputs;
  }
  report(state, static_cast<double>(NA * L * MB));
}

void BM_OvershootColumnwise(benchmark::State& state, Path path) {
  BM_Overshoot<false>(state, path);
}

void BM_OvershootAnchorwise(benchmark::State& state, Path path) { BM_Overshoot<true>(state, path); }

// The values and bin indices of bin_totals' benchmarks, drawn alike for each of them.
struct BinInput {
  std::vector<double> values, bins;
};

std::vector<BinInput> bin_inputs(Index n, Index bins) {
  std::mt19937_64 random(13);
  std::vector<BinInput> inputs;
  for (int i = 0; i < kInputs; ++i) {
    inputs.push_back({normal(random, n), whole(random, n, static_cast<int>(bins))});
  }
  return inputs;
}

// Arguments: value count n, bin count. The core has one form, the plain loop: no other form
// tried (positions converted ahead, two or four at a time; totals held in registers) was
// faster.
void BM_BinTotals(benchmark::State& state) {
  const Index n = state.range(0);
  const Index bins = state.range(1);
  const std::vector<BinInput> inputs = bin_inputs(n, bins);
  std::vector<double> totals(static_cast<std::size_t>(bins));
  int turn = 0;
  for (auto _ : state) {
    const BinInput& in = inputs[turn];
    std::fill(totals.begin(), totals.end(), 0.0);
    selection::bin_totals(in.values.data(), in.bins.data(), n, totals.data());
    benchmark::DoNotOptimize(totals.data());
    turn = (turn + 1) % kInputs;
  }
  report(state, static_cast<double>(n));
}

// The two orders a call can take, each with its check of the bin indices: one pass of the
// check on the fastest path before the plain loop, or the check made as each index is read.
// Arguments as for BM_BinTotals.
template <bool kWhileSumming>
void BM_BinTotalsChecked(benchmark::State& state) {
  const Index n = state.range(0);
  const Index bins = state.range(1);
  const std::vector<BinInput> inputs = bin_inputs(n, bins);
  const frame::IndexBounds bounds = frame::truncation_bounds(1, bins);
  std::vector<double> totals(static_cast<std::size_t>(bins));
  int turn = 0;
  for (auto _ : state) {
    const BinInput& in = inputs[turn];
    std::fill(totals.begin(), totals.end(), 0.0);
    if (kWhileSumming) {
      if (selection::bin_totals_checked(in.values.data(), in.bins.data(), n, bins, totals.data()) <
          n) {
        state.SkipWithError("invalid index");
        break;
      }
    } else {
      if (!frame::scan_indices(frame::fastest_path(), in.bins.data(), n, 1, 0.0, bounds).within) {
        state.SkipWithError("invalid index");
        break;
      }
      selection::bin_totals(in.values.data(), in.bins.data(), n, totals.data());
    }
    benchmark::DoNotOptimize(totals.data());
    turn = (turn + 1) % kInputs;
  }
  report(state, static_cast<double>(n));
}

void BM_BinTotalsCheckedFirst(benchmark::State& state) { BM_BinTotalsChecked<false>(state); }

void BM_BinTotalsCheckedWhileSumming(benchmark::State& state) { BM_BinTotalsChecked<true>(state); }

#define SELECT_BENCHMARK_PATHS(function, arguments)                                 \
  BENCHMARK_CAPTURE(function, reference, Path::reference) arguments->UseRealTime(); \
  BENCHMARK_CAPTURE(function, baseline, Path::baseline) arguments->UseRealTime();   \
  BENCHMARK_CAPTURE(function, avx2, Path::avx2) arguments->UseRealTime();           \
  BENCHMARK_CAPTURE(function, avx512, Path::avx512) arguments->UseRealTime()

// 80 MB of data, read once from memory: the fast paths run close to the speed of a plain read.
SELECT_BENCHMARK_PATHS(BM_KLowest, ->Args({10000, 1000, 3}));
// Data that stays in the caches.
SELECT_BENCHMARK_PATHS(BM_KLowest, ->Args({10000, 30, 3}));
SELECT_BENCHMARK_PATHS(BM_KLowest, ->Args({10000, 1000, 30}));
// Short columns, as the distances of a point to few others: the work of each column is small.
SELECT_BENCHMARK_PATHS(BM_KLowest, ->Args({10, 100000, 3}));
// A selection as large as the column, and far larger: the reference moves every one of the k
// slots on each insertion (about 13 s for k = 1e6), so it runs only the first.
SELECT_BENCHMARK_PATHS(BM_KLowest, ->Args({4000, 5, 4000}));
BENCHMARK_CAPTURE(BM_KLowest, baseline, Path::baseline)->Args({4000, 5, 1000000})->UseRealTime();
BENCHMARK_CAPTURE(BM_KLowest, avx2, Path::avx2)->Args({4000, 5, 1000000})->UseRealTime();

SELECT_BENCHMARK_PATHS(BM_OvershootColumnwise, ->Args({100, 1000, 20, 1000}));
SELECT_BENCHMARK_PATHS(BM_OvershootAnchorwise, ->Args({100, 1000, 20, 1000}));
SELECT_BENCHMARK_PATHS(BM_OvershootColumnwise, ->Args({100, 3, 20, 1000}));
SELECT_BENCHMARK_PATHS(BM_OvershootAnchorwise, ->Args({100, 3, 20, 1000}));

BENCHMARK(BM_BinTotals)->Args({1000000, 10})->Args({1000000, 1000})->UseRealTime();
BENCHMARK(BM_BinTotalsCheckedFirst)->Args({1000000, 10})->Args({1000000, 1000})->UseRealTime();
BENCHMARK(BM_BinTotalsCheckedWhileSumming)
    ->Args({1000000, 10})
    ->Args({1000000, 1000})
    ->UseRealTime();

}  // namespace
