// Pair distances over many pairs of a data matrix: the four-lane column_sqdistance that
// pair_sqnorms uses, beside a plain left-to-right sum of the same squares as a yardstick.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "distance/pair_sqnorms.h"
#include "distance/sqdistance.h"

namespace {

struct Problem {
  frame::Index M;
  frame::Index N;
  frame::Index K;
  std::vector<double> X;
  std::vector<double> P;
  std::vector<double> D;

  Problem(frame::Index rows, frame::Index pairs) : M(rows), N(1000), K(pairs) {
    std::mt19937_64 random(7);
    std::normal_distribution<double> value;
    std::uniform_int_distribution<int> column(1, static_cast<int>(N));
    X.resize(static_cast<std::size_t>(M * N));
    for (double& x : X) {
      x = value(random);
    }
    P.resize(static_cast<std::size_t>(2 * K));
    for (double& p : P) {
      p = column(random);
    }
    D.resize(static_cast<std::size_t>(K));
  }
};

double plain_sqdistance(const double* a, const double* b, frame::Index M) {
  double s = 0.0;
  for (frame::Index r = 0; r < M; ++r) {
    const double e = a[r] - b[r];
    s = s + e * e;
  }
  return s;
}

void BM_PairSqnorms(benchmark::State& state) {
  Problem p(state.range(0), 10000);
  for (auto _ : state) {
    distance::pair_sqnorms(p.X.data(), p.M, p.P.data(), p.K, p.D.data());
    benchmark::DoNotOptimize(p.D.data());
  }
  state.SetItemsProcessed(state.iterations() * p.K);
}

void BM_PlainLeftToRight(benchmark::State& state) {
  Problem p(state.range(0), 10000);
  for (auto _ : state) {
    for (frame::Index i = 0; i < p.K; ++i) {
      const auto a = static_cast<frame::Index>(p.P[2 * i]) - 1;
      const auto b = static_cast<frame::Index>(p.P[2 * i + 1]) - 1;
      p.D[i] = plain_sqdistance(p.X.data() + a * p.M, p.X.data() + b * p.M, p.M);
    }
    benchmark::DoNotOptimize(p.D.data());
  }
  state.SetItemsProcessed(state.iterations() * p.K);
}

void BM_BoundedNeverStopping(benchmark::State& state) {
  Problem p(state.range(0), 10000);
  for (auto _ : state) {
    for (frame::Index i = 0; i < p.K; ++i) {
      const auto a = static_cast<frame::Index>(p.P[2 * i]) - 1;
      const auto b = static_cast<frame::Index>(p.P[2 * i + 1]) - 1;
      p.D[i] = distance::bounded_sqdistance(p.X.data() + a * p.M, p.X.data() + b * p.M, p.M, 1e300);
    }
    benchmark::DoNotOptimize(p.D.data());
  }
  state.SetItemsProcessed(state.iterations() * p.K);
}

BENCHMARK(BM_PairSqnorms)->Arg(4)->Arg(13)->Arg(64)->Arg(784);
BENCHMARK(BM_PlainLeftToRight)->Arg(4)->Arg(13)->Arg(64)->Arg(784);
BENCHMARK(BM_BoundedNeverStopping)->Arg(4)->Arg(13)->Arg(64)->Arg(784);

}  // namespace
