// The pair distance cores (pair_sqnorms, pair_sqnorms_capped, pair_margin_loss,
// pair_margin_loss_slopes, link_scaled_sqnorms) on every path this machine runs, at the
// toolbox's sizes: M = 10, 50 and 200 rows, N = 1e3 columns (the data stays in the caches) and
// 1e5 columns (it does not), 2e5 to 1e6 random pairs. The reference path is the plain loop.
//
// The "Checked" forms add the gateway's index check in front of the core, as a call through
// the gateway makes it: the plain loop's check converts one index at a time, the others'
// compares all of them in one pass.
//
//   build/benchmarks/distance_benchmark --benchmark_filter=PairSqnorms
//
// Arguments: path (0 reference, 1 baseline, 2 avx2, 3 avx512), M, N. Compare the ns per pair of two
// paths in the same run.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <random>
#include <tuple>
#include <vector>

#include "assembly/link_scaled_sqnorms.h"
#include "distance/pair_sqnorms.h"
#include "distance/pair_sqnorms_capped.h"
#include "frame/index_scan.h"
#include "hinge/pair_margin_loss.h"
#include "hinge/pair_margin_loss_slopes.h"

namespace {

using frame::Index;
using frame::Path;

// Pairs per run: many more than a branch predictor or a cache could learn.
Index pairs_for(Index M) { return M <= 10 ? 1000000 : 200000; }

// Normal data, random pairs, and thresholds around the typical squared distance 2M, so that
// the bounded sums stop at every row group and the margins fall in every region.
struct Problem {
  Index M;
  Index N;
  Index K;
  std::vector<double> X;
  std::vector<double> P;  // pairs, also read as two index vectors of K values each
  std::vector<double> T;
  std::vector<double> G;
  std::vector<double> weights;
  std::vector<double> out;
  std::vector<double> out2;

  Problem(Index rows, Index columns) : M(rows), N(columns), K(pairs_for(rows)) {
    std::mt19937_64 random(static_cast<std::uint64_t>(rows * 1000003 + columns));
    std::normal_distribution<double> value;
    std::uniform_int_distribution<Index> column(1, N);
    std::uniform_real_distribution<double> spread(0.5, 1.5);
    X.resize(static_cast<std::size_t>(M * N));
    for (double& x : X) {
      x = value(random);
    }
    P.resize(static_cast<std::size_t>(2 * K));
    for (double& p : P) {
      p = static_cast<double>(column(random));
    }
    T.resize(static_cast<std::size_t>(K));
    for (double& t : T) {
      t = 2.0 * static_cast<double>(M) * spread(random);
    }
    G.assign(static_cast<std::size_t>(K), 1.0);
    weights.resize(static_cast<std::size_t>(N));
    for (double& w : weights) {
      w = value(random);
    }
    out.resize(static_cast<std::size_t>(K));
    out2.resize(static_cast<std::size_t>(K));
  }
};

// One problem per size for the whole run.
const Problem& problem(Index M, Index N) {
  static std::map<std::pair<Index, Index>, std::unique_ptr<Problem>> cache;
  std::unique_ptr<Problem>& p = cache[{M, N}];
  if (!p) {
    p = std::make_unique<Problem>(M, N);
  }
  return *p;
}

// The index check of the gateway on `path`: the plain loop's one index at a time, or the
// one-pass scan.
bool indices_valid(Path path, const double* values, Index count, Index limit) {
  if (path == Path::reference) {
    for (Index i = 0; i < count; ++i) {
      if (!frame::truncates_into(values[i], 1, limit)) {
        return false;
      }
    }
    return true;
  }
  return frame::scan_indices(path, values, count, 1, 0.0, frame::truncation_bounds(1, limit))
      .within;
}

bool shifted_indices_valid(Path path, const double* values, Index count, Index limit) {
  if (path == Path::reference) {
    for (Index i = 0; i < count; ++i) {
      if (!frame::truncates_into(values[i] - 1.0, 0, limit - 1)) {
        return false;
      }
    }
    return true;
  }
  return frame::scan_indices(path, values, count, 1, 1.0, frame::truncation_bounds(0, limit - 1))
      .within;
}

// Sets up a run; false (and the run skipped) when this machine cannot run the path.
bool start(benchmark::State& state, Path& path, Problem*& p) {
  path = frame::kPaths[state.range(0)];
  if (!frame::runs(path)) {
    state.SkipWithError("path not supported by this CPU");
    return false;
  }
  p = const_cast<Problem*>(&problem(state.range(1), state.range(2)));
  return true;
}

void per_pair(benchmark::State& state, const Problem& p) {
  state.counters["per_pair"] =
      benchmark::Counter(static_cast<double>(p.K), benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}

void BM_PairSqnorms(benchmark::State& state) {
  Path path;
  Problem* p;
  if (!start(state, path, p)) {
    return;
  }
  for (auto _ : state) {
    distance::pair_sqnorms(path, p->X.data(), p->M, p->N, p->P.data(), p->K, p->out.data());
    benchmark::DoNotOptimize(p->out.data());
    benchmark::ClobberMemory();
  }
  per_pair(state, *p);
}

void BM_PairSqnormsChecked(benchmark::State& state) {
  Path path;
  Problem* p;
  if (!start(state, path, p)) {
    return;
  }
  for (auto _ : state) {
    if (!indices_valid(path, p->P.data(), 2 * p->K, p->N)) {
      state.SkipWithError("invalid index");
      break;
    }
    distance::pair_sqnorms(path, p->X.data(), p->M, p->N, p->P.data(), p->K, p->out.data());
    benchmark::DoNotOptimize(p->out.data());
    benchmark::ClobberMemory();
  }
  per_pair(state, *p);
}

void BM_PairSqnormsCapped(benchmark::State& state) {
  Path path;
  Problem* p;
  if (!start(state, path, p)) {
    return;
  }
  for (auto _ : state) {
    distance::pair_sqnorms_capped(path, p->X.data(), p->M, p->N, p->P.data(), p->K, p->T.data(),
                                  p->out.data());
    benchmark::DoNotOptimize(p->out.data());
    benchmark::ClobberMemory();
  }
  per_pair(state, *p);
}

void BM_PairMarginLoss(benchmark::State& state) {
  Path path;
  Problem* p;
  if (!start(state, path, p)) {
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        hinge::pair_margin_loss(path, p->X.data(), p->M, p->N, p->P.data(), p->K, p->T.data()));
  }
  per_pair(state, *p);
}

void BM_PairMarginLossSlopes(benchmark::State& state) {
  Path path;
  Problem* p;
  if (!start(state, path, p)) {
    return;
  }
  for (auto _ : state) {
    // One group: W and S are K x 1, written in place run after run (the values stay exact
    // enough for timing; the tests check the bits).
    benchmark::DoNotOptimize(hinge::pair_margin_loss_slopes(
        path, p->X.data(), p->M, p->N, p->P.data(), p->K, p->T.data(), p->G.data(), 1.0, 1,
        p->out.data(), p->out2.data()));
    benchmark::ClobberMemory();
  }
  per_pair(state, *p);
}

void BM_LinkScaledSqnormsChecked(benchmark::State& state) {
  Path path;
  Problem* p;
  if (!start(state, path, p)) {
    return;
  }
  const double* I = p->P.data();
  const double* J = p->P.data() + p->K;
  std::vector<double> scratch(static_cast<std::size_t>(p->M));
  for (auto _ : state) {
    // The gateway's three checks: both vectors' columns, the first vector's weights.
    if (!shifted_indices_valid(path, I, p->K, p->N) ||
        !shifted_indices_valid(path, J, p->K, p->N) || !indices_valid(path, I, p->K, p->N)) {
      state.SkipWithError("invalid index");
      break;
    }
    assembly::link_scaled_sqnorms(path, p->X.data(), p->M, p->N, I, J, p->K, p->weights.data(),
                                  p->out.data(), scratch.data());
    benchmark::DoNotOptimize(p->out.data());
    benchmark::ClobberMemory();
  }
  per_pair(state, *p);
}

void sizes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"path", "M", "N"});
  for (Index M : {10, 50, 200}) {
    for (Index N : {1000, 100000}) {
      for (Index path = 0; path < frame::kPathCount; ++path) {
        b->Args({path, M, N});
      }
    }
  }
  b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_PairSqnorms)->Apply(sizes);
BENCHMARK(BM_PairSqnormsChecked)->Apply(sizes);
BENCHMARK(BM_PairSqnormsCapped)->Apply(sizes);
BENCHMARK(BM_PairMarginLoss)->Apply(sizes);
BENCHMARK(BM_PairMarginLossSlopes)->Apply(sizes);
BENCHMARK(BM_LinkScaledSqnormsChecked)->Apply(sizes);

}  // namespace
