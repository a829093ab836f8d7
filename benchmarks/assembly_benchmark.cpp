// The two rank-one sums on every path this machine runs, at the toolbox's row counts: the
// reference path is the plain loop, the others the tiled upper triangle. Indices are drawn at
// random over 1000 points, so that the columns of successive items are not neighbours.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "assembly/link_rank1_sum.h"
#include "assembly/triplet_rank1_sum.h"
#include "frame/dispatch.h"

namespace {

using frame::Index;

constexpr Index kPoints = 1000;

struct Problem {
  Index M;
  Index count;
  std::vector<double> X;
  std::vector<double> indices;  // `per_item` indices per item
  std::vector<double> weights;  // one per item (triplets) or per point (pairs)
  std::vector<double> S;
  std::vector<double> scratch;

  Problem(Index rows, Index items, Index per_item, Index weight_count)
      : M(rows), count(items), S(static_cast<std::size_t>(rows * rows)) {
    std::mt19937_64 random(11);
    std::normal_distribution<double> value;
    std::uniform_int_distribution<int> column(1, static_cast<int>(kPoints));
    X.resize(static_cast<std::size_t>(M * kPoints));
    for (double& x : X) {
      x = value(random);
    }
    indices.resize(static_cast<std::size_t>(per_item * count));
    for (double& i : indices) {
      i = column(random);
    }
    weights.resize(static_cast<std::size_t>(weight_count));
    for (double& w : weights) {
      w = value(random);
    }
  }
};

// Items per run: about 0.1 s of the plain loop at each row count.
Index items_for(Index M) { return M <= 10 ? 100000 : M <= 50 ? 50000 : 10000; }

void report(benchmark::State& state, Index count) {
  state.counters["per_item"] =
      benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}

void BM_TripletRank1Sum(benchmark::State& state) {
  const frame::Path path = frame::kPaths[state.range(0)];
  if (!frame::runs(path)) {
    state.SkipWithError("path not supported by this CPU");
    return;
  }
  const Index M = state.range(1);
  const Index T = items_for(M);
  Problem p(M, T, 3, T);
  p.scratch.resize(static_cast<std::size_t>(assembly::triplet_rank1_sum_scratch(path, M, T)));
  for (auto _ : state) {
    std::fill(p.S.begin(), p.S.end(), 0.0);
    assembly::triplet_rank1_sum(path, p.X.data(), M, p.indices.data(), T, p.weights.data(),
                                p.S.data(), p.scratch.data());
    benchmark::DoNotOptimize(p.S.data());
  }
  state.SetLabel(frame::path_name(path));
  report(state, T);
}

void BM_LinkRank1Sum(benchmark::State& state) {
  const frame::Path path = frame::kPaths[state.range(0)];
  if (!frame::runs(path)) {
    state.SkipWithError("path not supported by this CPU");
    return;
  }
  const Index M = state.range(1);
  const Index K = items_for(M);
  Problem p(M, K, 2, kPoints);
  p.scratch.resize(static_cast<std::size_t>(assembly::link_rank1_sum_scratch(path, M, K)));
  for (auto _ : state) {
    std::fill(p.S.begin(), p.S.end(), 0.0);
    assembly::link_rank1_sum(path, p.X.data(), M, p.indices.data(), K, p.weights.data(), p.S.data(),
                             p.scratch.data());
    benchmark::DoNotOptimize(p.S.data());
  }
  state.SetLabel(frame::path_name(path));
  report(state, K);
}

double fastest(const std::vector<double>& times) {
  return *std::min_element(times.begin(), times.end());
}

// Every path, by its place in frame::kPaths.
std::vector<std::int64_t> every_path() {
  std::vector<std::int64_t> paths;
  for (int p = 0; p < frame::kPathCount; ++p) {
    paths.push_back(p);
  }
  return paths;
}

// Arguments: path (0 reference, 1 baseline, 2 avx2, 3 avx512), row count M. On a shared
// machine, run with --benchmark_repetitions=5 and read the "min" rows.
BENCHMARK(BM_TripletRank1Sum)
    ->ArgNames({"path", "M"})
    ->ArgsProduct({every_path(), {10, 50, 200}})
    ->ComputeStatistics("min", fastest)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinkRank1Sum)
    ->ArgNames({"path", "M"})
    ->ArgsProduct({every_path(), {10, 50, 200}})
    ->ComputeStatistics("min", fastest)
    ->Unit(benchmark::kMillisecond);

}  // namespace
