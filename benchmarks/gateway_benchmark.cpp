// Whole calls beside the plain loop: each kernel's mexFunction, called through the test host's
// arrays as a host calls it (its checks, its outputs created and zero-filled, its fastest
// path), and, in the same run, the plain loop as a MEX function without checks would run: its
// outputs (and working storage) created for each call as the host creates them, then the
// kernel's reference core on the same inputs. The ratio Plain / Call of one size is the speed of
// the whole call against the plain loop, checks included; at 1.0 or above no caller loses by
// calling the kernel.
//
//   build/benchmarks/gateway_benchmark --benchmark_filter=BinTotals
//
// The test-host builds of the kernels come from <build>/test_host; the BLAS kernel is left out
// where the build has none.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "distance/pair_sqnorms.h"
#include "frame/dispatch.h"
#include "hinge/pair_margin_loss_slopes.h"
#include "selection/bin_totals.h"
#include "test_host/test_host.h"
#if KERNELS_GATEWAY_BENCHMARK_BLAS
#include "update/metric_triplet_update.h"
#endif

namespace {

using frame::Index;
using frame::Path;
using test_host::Array;

constexpr int kInputs = 3;  // inputs drawn per benchmark, taken in turn

std::vector<double> normal(std::mt19937_64& random, Index count, double scale = 1.0) {
  std::normal_distribution<double> value;
  std::vector<double> out(static_cast<std::size_t>(count));
  for (double& x : out) {
    x = scale * value(random);
  }
  return out;
}

std::vector<double> whole(std::mt19937_64& random, Index count, Index limit) {
  std::uniform_int_distribution<Index> value(1, limit);
  std::vector<double> out(static_cast<std::size_t>(count));
  for (double& x : out) {
    x = static_cast<double>(value(random));
  }
  return out;
}

// The arrays of one call, as the host holds them.
struct Call {
  std::vector<Array> arrays;
  std::vector<const mxArray*> inputs;

  void add(Array array) {
    inputs.push_back(array.get());
    arrays.push_back(std::move(array));
  }
  const double* data(std::size_t position) const { return mxGetPr(arrays[position].get()); }
};

// Times `outputs` outputs of whole calls of `kernel`, one of `calls` in turn.
void time_calls(benchmark::State& state, const char* kernel, std::vector<Call>& calls,
                int outputs) {
  const test_host::Deliverable deliverable(KERNELS_TEST_HOST_DIR, kernel);
  const test_host::Deliverable::Entry entry = deliverable.entry();
  std::vector<mxArray*> plhs(static_cast<std::size_t>(outputs));
  std::size_t turn = 0;
  for (auto _ : state) {
    Call& call = calls[turn];
    std::fill(plhs.begin(), plhs.end(), nullptr);
    entry(outputs, plhs.data(), static_cast<int>(call.inputs.size()), call.inputs.data());
    benchmark::DoNotOptimize(plhs.data());
    state.PauseTiming();
    for (mxArray* out : plhs) {
      const Array used(out);  // released as the host releases a result it has used
    }
    state.ResumeTiming();
    turn = (turn + 1) % calls.size();
  }
}

// A fresh zero-filled rows x cols output for one plain call, as the host creates it for a MEX
// function; `made` keeps it until the untimed release after the call.
double* fresh_output(std::vector<Array>& made, Index rows, Index cols) {
  made.push_back(
      test_host::doubles(static_cast<std::size_t>(rows), static_cast<std::size_t>(cols)));
  return mxGetPr(made.back().get());
}

// Releases a plain call's outputs outside the timed region, as time_calls releases a call's.
void release(benchmark::State& state, std::vector<Array>& made) {
  state.PauseTiming();
  made.clear();
  state.ResumeTiming();
}

void per_unit(benchmark::State& state, double units) {
  state.counters["per_unit"] = benchmark::Counter(
      units, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// ---------------------------------------------------------------------------------------------
// bin_totals. Arguments: value count n, bin count B.

// The inputs of one size, made once for the whole run and shared by its two rows.
template <class Make>
std::vector<Call>& cached(const std::vector<Index>& key, Make make) {
  static std::map<std::vector<Index>, std::vector<Call>> cache;
  auto found = cache.find(key);
  if (found == cache.end()) {
    found = cache.emplace(key, make()).first;
  }
  return found->second;
}

std::vector<Call> make_bin_calls(Index n, Index B) {
  std::mt19937_64 random(static_cast<std::uint64_t>(n + B));
  std::vector<Call> calls(kInputs);
  for (Call& call : calls) {
    call.add(test_host::doubles(static_cast<std::size_t>(n), 1, normal(random, n)));
    call.add(test_host::doubles(static_cast<std::size_t>(n), 1, whole(random, n, B)));
    call.add(test_host::scalar(static_cast<double>(B)));
  }
  return calls;
}

std::vector<Call>& bin_calls(Index n, Index B) {
  return cached({0, n, B}, [=] { return make_bin_calls(n, B); });
}

void BM_BinTotalsCall(benchmark::State& state) {
  time_calls(state, "bin_totals", bin_calls(state.range(0), state.range(1)), 1);
  per_unit(state, static_cast<double>(state.range(0)));
}

void BM_BinTotalsPlain(benchmark::State& state) {
  const Index n = state.range(0);
  const std::vector<Call>& calls = bin_calls(n, state.range(1));
  std::vector<Array> made;
  std::size_t turn = 0;
  for (auto _ : state) {
    double* totals = fresh_output(made, state.range(1), 1);
    selection::bin_totals(calls[turn].data(0), calls[turn].data(1), n, totals);
    benchmark::DoNotOptimize(totals);
    benchmark::ClobberMemory();
    release(state, made);
    turn = (turn + 1) % calls.size();
  }
  per_unit(state, static_cast<double>(n));
}

// ---------------------------------------------------------------------------------------------
// pair_sqnorms and pair_margin_loss_slopes (3 groups, slope column 2). Arguments: M, N.

Index pairs_for(Index M) { return M <= 10 ? 1000000 : 200000; }

// One input per size, as in distance_benchmark: a data matrix of up to 160 MB, and pairs too
// many for a branch predictor to learn.
std::vector<Call> make_pair_calls(Index M, Index N, bool grouped) {
  const Index K = pairs_for(M);
  std::mt19937_64 random(static_cast<std::uint64_t>(M * 1000003 + N));
  std::uniform_real_distribution<double> spread(0.5, 1.5);
  std::vector<Call> calls(1);
  for (Call& call : calls) {
    call.add(test_host::doubles(static_cast<std::size_t>(M), static_cast<std::size_t>(N),
                                normal(random, M * N)));
    call.add(test_host::doubles(2, static_cast<std::size_t>(K), whole(random, 2 * K, N)));
    if (grouped) {
      // Thresholds around the typical squared distance 2M: margins in every region.
      std::vector<double> t(static_cast<std::size_t>(K));
      for (double& x : t) {
        x = 2.0 * static_cast<double>(M) * spread(random);
      }
      call.add(test_host::doubles(static_cast<std::size_t>(K), 1, t));
      call.add(test_host::doubles(static_cast<std::size_t>(K), 1, whole(random, K, 3)));
      call.add(test_host::scalar(2.0));
      call.add(test_host::scalar(3.0));
    }
  }
  return calls;
}

std::vector<Call>& pair_calls(Index M, Index N, bool grouped) {
  return cached({1, M, N, grouped ? 1 : 0}, [=] { return make_pair_calls(M, N, grouped); });
}

void BM_PairSqnormsCall(benchmark::State& state) {
  time_calls(state, "pair_sqnorms", pair_calls(state.range(0), state.range(1), false), 1);
  per_unit(state, static_cast<double>(pairs_for(state.range(0))));
}

void BM_PairSqnormsPlain(benchmark::State& state) {
  const Index M = state.range(0);
  const Index N = state.range(1);
  const Index K = pairs_for(M);
  const std::vector<Call>& calls = pair_calls(M, N, false);
  std::vector<Array> made;
  std::size_t turn = 0;
  for (auto _ : state) {
    double* D = fresh_output(made, K, 1);
    distance::pair_sqnorms(Path::reference, calls[turn].data(0), M, N, calls[turn].data(1), K, D);
    benchmark::DoNotOptimize(D);
    benchmark::ClobberMemory();
    release(state, made);
    turn = (turn + 1) % calls.size();
  }
  per_unit(state, static_cast<double>(K));
}

void BM_PairMarginLossSlopesCall(benchmark::State& state) {
  time_calls(state, "pair_margin_loss_slopes", pair_calls(state.range(0), state.range(1), true), 3);
  per_unit(state, static_cast<double>(pairs_for(state.range(0))));
}

void BM_PairMarginLossSlopesPlain(benchmark::State& state) {
  const Index M = state.range(0);
  const Index N = state.range(1);
  const Index K = pairs_for(M);
  const std::vector<Call>& calls = pair_calls(M, N, true);
  std::vector<Array> made;
  std::size_t turn = 0;
  for (auto _ : state) {
    const Call& c = calls[turn];
    double* L = fresh_output(made, 1, 1);
    double* W = fresh_output(made, K, 3);
    double* S = fresh_output(made, K, 3);
    L[0] = hinge::pair_margin_loss_slopes(Path::reference, c.data(0), M, N, c.data(1), K, c.data(2),
                                          c.data(3), 2.0, 3, W, S)
               .loss;
    benchmark::DoNotOptimize(L);
    benchmark::ClobberMemory();
    release(state, made);
    turn = (turn + 1) % calls.size();
  }
  per_unit(state, static_cast<double>(K));
}

// ---------------------------------------------------------------------------------------------
// metric_triplet_update: T random triplets of N = 1e3 points in d dimensions from the identity
// metric, step offset T, lambda 1 (about half the steps update the metric). Arguments: d, T.

#if KERNELS_GATEWAY_BENCHMARK_BLAS
std::vector<Call> make_update_calls(Index d, Index T) {
  const Index N = 1000;
  std::mt19937_64 random(static_cast<std::uint64_t>(d * 7919 + T));
  std::vector<Call> calls(kInputs);
  for (Call& call : calls) {
    std::vector<double> identity(static_cast<std::size_t>(d * d));
    for (Index r = 0; r < d; ++r) {
      identity[static_cast<std::size_t>(r * d + r)] = 1.0;
    }
    std::vector<double> visits(static_cast<std::size_t>(T));
    std::iota(visits.begin(), visits.end(), 1.0);
    std::shuffle(visits.begin(), visits.end(), random);
    call.add(test_host::doubles(static_cast<std::size_t>(d), static_cast<std::size_t>(N),
                                normal(random, d * N)));
    call.add(test_host::doubles(3, static_cast<std::size_t>(T), whole(random, 3 * T, N)));
    call.add(
        test_host::doubles(static_cast<std::size_t>(d), static_cast<std::size_t>(d), identity));
    call.add(test_host::doubles(static_cast<std::size_t>(d), static_cast<std::size_t>(T),
                                normal(random, d * T, 0.1)));
    call.add(test_host::doubles(1, static_cast<std::size_t>(T), visits));
    call.add(test_host::scalar(static_cast<double>(T)));
    call.add(test_host::scalar(1.0));
  }
  return calls;
}

std::vector<Call>& update_calls(Index d, Index T) {
  return cached({2, d, T}, [=] { return make_update_calls(d, T); });
}

void BM_MetricTripletUpdateCall(benchmark::State& state) {
  time_calls(state, "metric_triplet_update", update_calls(state.range(0), state.range(1)), 1);
  per_unit(state, static_cast<double>(state.range(1)));
}

void BM_MetricTripletUpdatePlain(benchmark::State& state) {
  const Index d = state.range(0);
  const Index T = state.range(1);
  const std::vector<Call>& calls = update_calls(d, T);
  std::vector<Array> made;
  std::size_t turn = 0;
  for (auto _ : state) {
    const Call& c = calls[turn];
    double* result = fresh_output(made, d, d);
    std::vector<double> work(static_cast<std::size_t>(update::workspace_size(d)));
    const update::Pass pass{c.data(0), d,         c.data(1), T,
                            c.data(2), c.data(3), c.data(4), static_cast<std::int32_t>(T),
                            1.0};
    update::metric_triplet_update(pass, work.data(), result);
    benchmark::DoNotOptimize(result);
    benchmark::ClobberMemory();
    release(state, made);
    turn = (turn + 1) % calls.size();
  }
  per_unit(state, static_cast<double>(T));
}

#endif

// Each size's whole call and plain loop one after the other, so that both see the same load of
// a shared machine; timed in CPU time, which a busy neighbour disturbs least.
void sizes(benchmark::internal::Benchmark* b, const char* first, const char* second,
           const std::vector<std::vector<std::int64_t>>& arguments) {
  b->ArgNames({first, second})->Unit(benchmark::kMillisecond);
  for (const std::vector<std::int64_t>& a : arguments) {
    b->Args(a);
  }
}

template <void (*kCall)(benchmark::State&), void (*kPlain)(benchmark::State&)>
void register_pair(const char* name, const char* first, const char* second,
                   const std::vector<std::vector<std::int64_t>>& arguments) {
  for (const std::vector<std::int64_t>& a : arguments) {
    for (const auto& [form, function] : {std::pair{"Call", kCall}, std::pair{"Plain", kPlain}}) {
      sizes(benchmark::RegisterBenchmark((std::string(name) + form).c_str(), function), first,
            second, {a});
    }
  }
}

const bool kRegistered = [] {
  register_pair<BM_BinTotalsCall, BM_BinTotalsPlain>("BM_BinTotals", "n", "B",
                                                     {{1000000, 10}, {1000000, 1000}});
  const std::vector<std::vector<std::int64_t>> pairs{{10, 1000},   {10, 100000}, {50, 1000},
                                                     {50, 100000}, {200, 1000},  {200, 100000}};
  register_pair<BM_PairSqnormsCall, BM_PairSqnormsPlain>("BM_PairSqnorms", "M", "N", pairs);
  register_pair<BM_PairMarginLossSlopesCall, BM_PairMarginLossSlopesPlain>(
      "BM_PairMarginLossSlopes", "M", "N", pairs);
#if KERNELS_GATEWAY_BENCHMARK_BLAS
  register_pair<BM_MetricTripletUpdateCall, BM_MetricTripletUpdatePlain>(
      "BM_MetricTripletUpdate", "d", "T", {{10, 10000}, {50, 10000}});
#endif
  return true;
}();

}  // namespace
