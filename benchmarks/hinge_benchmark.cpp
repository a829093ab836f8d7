// The three margin kernels of the smoothed hinge on every path this machine runs, over 1e6
// random margins spread evenly over the linear, quadratic and flat regions (so that no branch
// predictor learns them). The reference path is the plain loop.
//
//   build/benchmarks/hinge_benchmark
//
// Argument: path (0 reference, 1 baseline, 2 avx2, 3 avx512). Compare the ns per margin of two
// paths in the same run.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "frame/dispatch.h"
#include "hinge/margin_loss.h"
#include "hinge/margin_loss_slopes.h"
#include "hinge/margin_loss_split.h"

namespace {

using frame::Index;
using frame::Path;

constexpr Index kMargins = 1000000;

const std::vector<double>& margins() {
  static const std::vector<double> m = [] {
    std::mt19937_64 random(42);
    std::uniform_real_distribution<double> value(-1.0, 2.0);
    std::vector<double> v(static_cast<std::size_t>(kMargins));
    for (double& x : v) {
      x = value(random);
    }
    return v;
  }();
  return m;
}

bool start(benchmark::State& state, Path& path) {
  path = frame::kPaths[state.range(0)];
  if (!frame::runs(path)) {
    state.SkipWithError("path not supported by this CPU");
    return false;
  }
  return true;
}

void per_margin(benchmark::State& state) {
  state.counters["per_margin"] = benchmark::Counter(
      static_cast<double>(kMargins),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_MarginLoss(benchmark::State& state) {
  Path path;
  if (!start(state, path)) {
    return;
  }
  const std::vector<double>& m = margins();
  for (auto _ : state) {
    benchmark::DoNotOptimize(hinge::margin_loss(path, m.data(), kMargins));
  }
  per_margin(state);
}

void BM_MarginLossSlopes(benchmark::State& state) {
  Path path;
  if (!start(state, path)) {
    return;
  }
  const std::vector<double>& m = margins();
  std::vector<double> weights(static_cast<std::size_t>(kMargins));
  for (auto _ : state) {
    benchmark::DoNotOptimize(hinge::margin_loss_weights(path, m.data(), kMargins, weights.data()));
    benchmark::ClobberMemory();
  }
  per_margin(state);
}

void BM_MarginLossSplit(benchmark::State& state) {
  Path path;
  if (!start(state, path)) {
    return;
  }
  const std::vector<double>& m = margins();
  std::vector<double> weights(static_cast<std::size_t>(kMargins));
  std::vector<double> slopes(static_cast<std::size_t>(kMargins));
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        hinge::margin_loss_split(path, m.data(), kMargins, weights.data(), slopes.data()));
    benchmark::ClobberMemory();
  }
  per_margin(state);
}

BENCHMARK(BM_MarginLoss)
    ->DenseRange(0, frame::kPathCount - 1)
    ->ArgName("path")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MarginLossSlopes)
    ->DenseRange(0, frame::kPathCount - 1)
    ->ArgName("path")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MarginLossSplit)
    ->DenseRange(0, frame::kPathCount - 1)
    ->ArgName("path")
    ->Unit(benchmark::kMillisecond);

}  // namespace
