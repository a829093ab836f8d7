// Differential fuzzing of the cores' code paths: every input runs through the reference form
// and through every other path this machine runs, and every output must agree bit for bit.
//
// One program for all cores with several paths, run through a link named after the kernel
// (build-fuzz/fuzz/differential/<kernel>). Each input decodes to inputs that meet the core's
// preconditions (indices already in range, outputs and scratch as the gateway prepares them),
// shaped where the fast forms split their work: every tail of a row group, tile, block or lane
// width, chunk borders, repeated and equal indices (a pair of a column with itself). Sizes,
// indices and the first values come from the input's bytes (fuzz_input.h); once the bytes run
// out the values continue as a fixed pseudo-random sequence seeded by them, with magnitudes far
// apart so that any change in the order of additions shows, and edge values mixed in.
//
// A difference prints the path, the output and element, both values, and the call as an Octave
// statement of the kernel (whose deliverable runs the fastest path), then aborts. Run the
// program on a saved input to print its Octave statement.
//
// With KERNELS_FUZZ_WRITE_SEEDS=<folder> set, it writes the seed corpus, one folder per
// kernel, and exits.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "assembly/link_rank1_sum.h"
#include "assembly/link_scaled_sqnorms.h"
#include "assembly/triplet_rank1_sum.h"
#include "distance/pair_sqnorms.h"
#include "distance/pair_sqnorms_capped.h"
#include "frame/dispatch.h"
#include "frame/simd.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_program.h"
#include "fuzz/octave_call.h"
#include "hinge/margin_loss.h"
#include "hinge/margin_loss_slopes.h"
#include "hinge/margin_loss_split.h"
#include "hinge/pair_margin_loss.h"
#include "hinge/pair_margin_loss_slopes.h"
#include "selection/k_lowest.h"
#include "selection/overshoot.h"
#include "tests/support/bits.h"

namespace {

using frame::Index;
using frame::Path;
using fuzz_input::OctaveArgument;
using Values = std::vector<double>;

// --- Decoding ------------------------------------------------------------------------------

// The input's bytes, then a pseudo-random continuation seeded by them.
class Source {
 public:
  Source(const std::uint8_t* data, std::size_t size) : in_(data, size) {
    for (std::size_t i = 0; i < size; ++i) {
      state_ = (state_ ^ data[i]) * 0x100000001B3ull;
    }
  }

  std::uint8_t byte() { return in_.exhausted() ? static_cast<std::uint8_t>(random()) : in_.byte(); }

  // A size: 0..small most often, else one of `borders` give or take 3 (never below 0).
  Index size(Index small, const std::vector<Index>& borders) {
    const std::uint8_t b = byte();
    if (b < 0xC0 || borders.empty()) {
      return b % (small + 1);
    }
    const Index v = borders[b % borders.size()] + static_cast<Index>(byte() % 7) - 3;
    return v < 0 ? 0 : v;
  }

  // A value: decoded from the bytes, or pseudo-random: mostly a number of either sign with a
  // binary exponent in -24..24, sometimes a small whole number or an edge value.
  double value(const fuzz_input::Sizes& sizes) {
    if (!in_.exhausted()) {
      return fuzz_input::value(in_, sizes);
    }
    const std::uint64_t r = random();
    switch (r & 15) {
      case 0:
        return fuzz_input::edge_value(static_cast<int>((r >> 4) % fuzz_input::kEdgeCount), sizes);
      case 1:
      case 2:
        return static_cast<double>(static_cast<int>((r >> 4) % 9) - 4);
      default: {
        const double mantissa = 1.0 + static_cast<double>((r >> 12) & 0xFFFFF) / 1048576.0;
        const int exponent = static_cast<int>((r >> 4) % 49) - 24;
        return ((r >> 40) & 1 ? -mantissa : mantissa) * std::ldexp(1.0, exponent);
      }
    }
  }

  Values values(Index count, const fuzz_input::Sizes& sizes) {
    Values v(static_cast<std::size_t>(count));
    for (double& x : v) {
      x = value(sizes);
    }
    return v;
  }

  // count 1-based indices into 1..n, each known to give trunc(x - 1.0) and trunc(x) - 1 in
  // 0..n-1: mostly whole, sometimes with a fraction. n must be positive when count is.
  Values indices(Index count, Index n) {
    Values v(static_cast<std::size_t>(count));
    for (double& x : v) {
      const std::uint8_t b = byte();
      x = static_cast<double>(1 + static_cast<Index>(b & 0x7F) % n) + (b & 0x80 ? 0.5 : 0.0);
    }
    return v;
  }

 private:
  std::uint64_t random() {
    // splitmix64
    state_ += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

  fuzz_input::Reader in_;
  std::uint64_t state_ = 0xCBF29CE484222325ull;
};

OctaveArgument matrix(Index rows, Index cols, const Values& values) {
  OctaveArgument a;
  a.rows = static_cast<std::uint64_t>(rows);
  a.cols = static_cast<std::uint64_t>(cols);
  a.values = values;
  return a;
}

// --- Comparing the paths -------------------------------------------------------------------

// What one path computed: its outputs, in the kernel's order.
using Outputs = std::vector<Values>;

bool print_calls = false;

// Runs `run` on the reference path and on every other path this machine runs, and aborts on
// the first output element whose bits differ from the reference's. `note` says what of the
// core's inputs the Octave call does not show.
template <typename Run>
void compare_paths(const char* kernel, const std::vector<OctaveArgument>& arguments, int nlhs,
                   const Run& run, const std::string& note = "") {
  const std::string call = fuzz_input::octave_call(kernel, nlhs, arguments) + note;
  if (print_calls) {
    std::printf("Octave call: %s\n", call.c_str());
    std::fflush(stdout);
  }
  const Outputs reference = run(Path::reference);
  for (const Path path : frame::kPaths) {
    if (path == Path::reference || !frame::runs(path)) {
      continue;
    }
    const Outputs outputs = run(path);
    for (std::size_t o = 0; o < reference.size(); ++o) {
      for (std::size_t e = 0; e < reference[o].size(); ++e) {
        if (!testing_bits::same_result(outputs[o][e], reference[o][e])) {
          std::fprintf(stderr,
                       "\n%s: path %s differs from the reference in output %zu, element %zu: "
                       "%.17g (%a) instead of %.17g (%a)\nOctave call: %s\n",
                       kernel, frame::path_name(path), o + 1, e + 1, outputs[o][e], outputs[o][e],
                       reference[o][e], reference[o][e], call.c_str());
          std::abort();
        }
      }
    }
  }
}

// --- The cores -----------------------------------------------------------------------------

// Item counts around the rank-one sums' chunks (at least 16, at most 256 items, fewer for
// larger M, whose rows are padded to four or, on the AVX-512 path, eight) and their multiples.
const std::vector<Index> kChunkBorders = {16, 32, 64, 78, 81, 128, 157, 163, 204, 256, 257, 512};

// The data matrix of the pair and triplet kernels: M rows (every tail of a tile of four or
// eight rows and of eight or sixteen columns, and a few larger), N columns.
struct Data {
  Index M;
  Index N;
  Values X;
};

Data data_matrix(Source& s, Index smallest_columns) {
  Data d;
  d.M = s.size(40, {64, 100});
  d.N = smallest_columns + s.size(15, {40});
  d.X = s.values(d.M * d.N, fuzz_input::Sizes{static_cast<double>(d.N), static_cast<double>(d.M)});
  return d;
}

void triplet_rank1_sum(Source& s) {
  const Data d = data_matrix(s, 1);
  const Index T = s.size(40, kChunkBorders);
  const Values triplets = s.indices(3 * T, d.N);
  const Values weights = s.values(T, {});
  compare_paths(
      "triplet_rank1_sum", {matrix(d.M, d.N, d.X), matrix(3, T, triplets), matrix(T, 1, weights)},
      1, [&](Path path) {
        Values S(static_cast<std::size_t>(d.M * d.M), 0.0);
        Values scratch(static_cast<std::size_t>(assembly::triplet_rank1_sum_scratch(path, d.M, T)),
                       std::numeric_limits<double>::quiet_NaN());
        assembly::triplet_rank1_sum(path, d.X.data(), d.M, triplets.data(), T, weights.data(),
                                    S.data(), scratch.data());
        return Outputs{S};
      });
}

void link_rank1_sum(Source& s) {
  const Data d = data_matrix(s, 1);
  const Index K = s.size(40, kChunkBorders);
  const Values pairs = s.indices(2 * K, d.N);
  const Values weights = s.values(d.N, {});
  compare_paths(
      "link_rank1_sum", {matrix(d.M, d.N, d.X), matrix(2, K, pairs), matrix(d.N, 1, weights)}, 1,
      [&](Path path) {
        Values S(static_cast<std::size_t>(d.M * d.M), 0.0);
        Values scratch(static_cast<std::size_t>(assembly::link_rank1_sum_scratch(path, d.M, K)),
                       std::numeric_limits<double>::quiet_NaN());
        assembly::link_rank1_sum(path, d.X.data(), d.M, pairs.data(), K, weights.data(), S.data(),
                                 scratch.data());
        return Outputs{S};
      });
}

// The data matrix of the pair kernels, with pairs. Now and then it has so many columns that
// the pair loops fetch the columns of later pairs ahead (frame::prefetch_pays); only the first
// `used` columns are indexed, so only they are decoded, and the Octave call shows only them.
struct PairData {
  Index M;
  Index N;
  Index used;
  Values X;
  Index K;
  Values P;
  fuzz_input::Sizes sizes;

  OctaveArgument data() const { return matrix(M, used, Values(X.begin(), X.begin() + M * used)); }
  std::string note() const {
    return N == used ? ""
                     : "  % with " + std::to_string(N) + " columns of data, of which the first " +
                           std::to_string(used) + " are shown (the others are not read)";
  }
};

// Pair counts around the pairs in flight (two, four or eight), the pairs fetched ahead (8) and
// the pair hinge kernels' blocks (128).
const std::vector<Index> kPairBorders = {8, 16, 64, 128, 256};

PairData pair_data(Source& s) {
  PairData d;
  d.M = s.size(40, {64, 100});
  d.used = 1 + s.size(15, {40});
  d.N = d.used;
  if (s.byte() >= 0xF0 && d.M > 0) {
    // The fewest columns for which the pair loops fetch ahead.
    Index low = d.used;
    Index high = d.used;
    while (!frame::prefetch_pays(d.M, high)) {
      low = high;
      high *= 2;
    }
    while (low + 1 < high) {
      const Index middle = low + (high - low) / 2;
      (frame::prefetch_pays(d.M, middle) ? high : low) = middle;
    }
    d.N = high;
  }
  d.sizes = {static_cast<double>(d.used), static_cast<double>(d.M)};
  d.X.assign(static_cast<std::size_t>(d.M * d.N), 0.0);
  const Values given = s.values(d.M * d.used, d.sizes);
  std::copy(given.begin(), given.end(), d.X.begin());
  d.K = s.size(40, kPairBorders);
  d.P = s.indices(2 * d.K, d.used);
  return d;
}

// The sums after each full row group of the single running sum of bounded_sqdistance, then the
// full sum with the tail rows.
Values running_sums(const double* a, const double* b, Index M) {
  Values sums;
  double sum = 0.0;
  Index r = 0;
  for (; r + 4 <= M; r += 4) {
    const double e0 = a[r] - b[r];
    const double e1 = a[r + 1] - b[r + 1];
    const double e2 = a[r + 2] - b[r + 2];
    const double e3 = a[r + 3] - b[r + 3];
    sum = sum + (((e0 * e0 + e1 * e1) + e2 * e2) + e3 * e3);
    sums.push_back(sum);
  }
  for (; r < M; ++r) {
    const double e = a[r] - b[r];
    sum = sum + e * e;
  }
  sums.push_back(sum);
  return sums;
}

// One threshold per pair: a value of its own, or one that puts the bound (threshold + 1.0) on,
// just below or just above the running sum after one of the pair's row groups, so that the
// pairs stop at every row group, or just do not.
Values thresholds(Source& s, const PairData& d) {
  Values T(static_cast<std::size_t>(d.K));
  for (Index i = 0; i < d.K; ++i) {
    const std::uint8_t b = s.byte();
    if (b < 0x40) {
      T[i] = s.value(d.sizes);
      continue;
    }
    const double* x = d.X.data();
    const Values sums = running_sums(x + frame::one_based_position(d.P[2 * i]) * d.M,
                                     x + frame::one_based_position(d.P[2 * i + 1]) * d.M, d.M);
    const double t = sums[b % sums.size()];
    const double inf = std::numeric_limits<double>::infinity();
    switch ((b >> 4) & 3) {
      case 0:
        T[i] = t - 1.0;
        break;
      case 1:
        T[i] = std::nextafter(t, -inf) - 1.0;
        break;
      case 2:
        T[i] = std::nextafter(t - 1.0, inf);
        break;
      default:
        T[i] = std::nextafter(t - 1.0, -inf);
        break;
    }
  }
  return T;
}

void pair_sqnorms(Source& s) {
  const PairData d = pair_data(s);
  compare_paths(
      "pair_sqnorms", {d.data(), matrix(2, d.K, d.P)}, 1,
      [&](Path path) {
        Values D(static_cast<std::size_t>(d.K), 0.0);
        distance::pair_sqnorms(path, d.X.data(), d.M, d.N, d.P.data(), d.K, D.data());
        return Outputs{D};
      },
      d.note());
}

void pair_sqnorms_capped(Source& s) {
  const PairData d = pair_data(s);
  const Values T = thresholds(s, d);
  compare_paths(
      "pair_sqnorms_capped", {d.data(), matrix(2, d.K, d.P), matrix(d.K, 1, T)}, 1,
      [&](Path path) {
        Values D(static_cast<std::size_t>(d.K), 0.0);
        distance::pair_sqnorms_capped(path, d.X.data(), d.M, d.N, d.P.data(), d.K, T.data(),
                                      D.data());
        return Outputs{D};
      },
      d.note());
}

void pair_margin_loss(Source& s) {
  const PairData d = pair_data(s);
  const Values T = thresholds(s, d);
  compare_paths(
      "pair_margin_loss", {d.data(), matrix(2, d.K, d.P), matrix(d.K, 1, T)}, 1,
      [&](Path path) {
        return Outputs{
            {hinge::pair_margin_loss(path, d.X.data(), d.M, d.N, d.P.data(), d.K, T.data())}};
      },
      d.note());
}

void pair_margin_loss_slopes(Source& s) {
  const PairData d = pair_data(s);
  const Values T = thresholds(s, d);
  // Group indices and the slope column mostly inside the k groups, sometimes outside, where
  // the first pair that writes stops the pass.
  const Index k = s.size(4, {});
  Values G(static_cast<std::size_t>(d.K));
  for (double& g : G) {
    const std::uint8_t b = s.byte();
    g = b < 0xE0 ? static_cast<double>(1 + b % (k > 0 ? k : 1)) : s.value(d.sizes);
  }
  const std::uint8_t b = s.byte();
  const double c = b < 0xE0 ? static_cast<double>(1 + b % (k > 0 ? k : 1)) : s.value(d.sizes);
  compare_paths(
      "pair_margin_loss_slopes",
      {d.data(), matrix(2, d.K, d.P), matrix(d.K, 1, T), matrix(d.K, 1, G), matrix(1, 1, {c}),
       matrix(1, 1, {static_cast<double>(k)})},
      3,
      [&](Path path) {
        Values W(static_cast<std::size_t>(d.K * k), 0.0);
        Values S(static_cast<std::size_t>(d.K * k), 0.0);
        const hinge::GroupedLoss r =
            hinge::pair_margin_loss_slopes(path, d.X.data(), d.M, d.N, d.P.data(), d.K, T.data(),
                                           G.data(), c, k, W.data(), S.data());
        // Output 1 holds the loss, why the pass stopped and where.
        return Outputs{{r.loss, static_cast<double>(r.stop), static_cast<double>(r.pair)}, W, S};
      },
      d.note());
}

// Margins around every region of the smoothed hinge, counts around the lanes of the branch-free
// forms.
Values margins(Source& s) { return s.values(s.size(40, {64, 128, 256}), {1.0, 1.0}); }

void margin_loss(Source& s) {
  const Values m = margins(s);
  const Index count = static_cast<Index>(m.size());
  compare_paths("margin_loss", {matrix(count, 1, m)}, 1,
                [&](Path path) { return Outputs{{hinge::margin_loss(path, m.data(), count)}}; });
}

void margin_loss_split(Source& s) {
  const Values m = margins(s);
  const Index count = static_cast<Index>(m.size());
  compare_paths("margin_loss_split", {matrix(1, count, m)}, 3, [&](Path path) {
    Values weights(m.size(), 0.0);
    Values slopes(m.size(), 0.0);
    const double loss =
        hinge::margin_loss_split(path, m.data(), count, weights.data(), slopes.data());
    return Outputs{{loss}, weights, slopes};
  });
}

void margin_loss_slopes(Source& s) {
  const Values m = margins(s);
  const Index count = static_cast<Index>(m.size());
  compare_paths("margin_loss_slopes", {matrix(1, count, m)}, 2, [&](Path path) {
    Values weights(m.size(), 0.0);
    const double loss = hinge::margin_loss_weights(path, m.data(), count, weights.data());
    return Outputs{{loss}, weights};
  });
}

void link_scaled_sqnorms(Source& s) {
  const PairData d = pair_data(s);
  Values I(static_cast<std::size_t>(d.K));
  Values J(static_cast<std::size_t>(d.K));
  for (Index p = 0; p < d.K; ++p) {
    I[p] = d.P[2 * p];
    J[p] = d.P[2 * p + 1];
  }
  const Values weights = s.values(d.used, d.sizes);
  compare_paths(
      "link_scaled_sqnorms",
      {d.data(), matrix(d.K, 1, I), matrix(d.K, 1, J), matrix(d.used, 1, weights)}, 1,
      [&](Path path) {
        Values out(static_cast<std::size_t>(d.K), 0.0);
        Values scratch(static_cast<std::size_t>(d.M), std::numeric_limits<double>::quiet_NaN());
        assembly::link_scaled_sqnorms(path, d.X.data(), d.M, d.N, I.data(), J.data(), d.K,
                                      weights.data(), out.data(), scratch.data());
        return Outputs{out};
      },
      d.note());
}

void k_lowest(Source& s) {
  // Rows around the blocks of the pre-filter (8 and 16 rows), columns, and k up to past M.
  const Index M = s.size(40, {64, 100, 128, 200});
  const Index N = s.size(5, {9});
  const Index k = s.size(12, {M, M + 2, 100});
  const Values A =
      s.values(M * N, fuzz_input::Sizes{static_cast<double>(N), static_cast<double>(M)});
  // The gateway's fill value is the host's Inf; any other holds the same rules.
  const std::uint8_t f = s.byte();
  const double fill =
      f < 0xF0 ? std::numeric_limits<double>::infinity() : fuzz_input::edge_value(f & 0x0F, {});
  std::vector<OctaveArgument> arguments = {matrix(M, N, A), matrix(1, 1, {static_cast<double>(k)})};
  const std::string note = fill == std::numeric_limits<double>::infinity()
                               ? ""
                               : "  % with the fill value " + fuzz_input::octave_number(fill);
  compare_paths(
      "k_lowest", arguments, 2,
      [&](Path path) {
        Values values(static_cast<std::size_t>(k * N), 0.0);
        Values rows(static_cast<std::size_t>(k * N), 0.0);
        selection::k_lowest(path, A.data(), M, N, k, fill, values.data(), rows.data());
        return Outputs{values, rows};
      },
      note);
}

// The overshoot sums: anchor matrix A (MA x NA, columns around the two- and four-column lanes),
// values B, anchor rows R (whole or with a fraction, each inside A in every column).
template <bool anchorwise>
void overshoot(Source& s) {
  const Index MA = 1 + s.size(7, {});
  const Index NA = s.size(40, {});
  const Index MB = s.size(12, {40});
  const Index L = s.size(5, {});
  const fuzz_input::Sizes sizes{static_cast<double>(NA), static_cast<double>(MA)};
  const Values A = s.values(MA * NA, sizes);
  const Index B_cols = anchorwise ? L : NA;
  const Values B = s.values(MB * B_cols, sizes);
  const Values R = s.indices(L, MA);
  const char* name = anchorwise ? "overshoot_anchorwise" : "overshoot_columnwise";
  compare_paths(name, {matrix(MA, NA, A), matrix(MB, B_cols, B), matrix(L, 1, R)}, 1,
                [&](Path path) {
                  Values totals(static_cast<std::size_t>(NA), 0.0);
                  if (anchorwise) {
                    selection::overshoot_anchorwise(path, A.data(), MA, NA, B.data(), MB, R.data(),
                                                    L, totals.data());
                  } else {
                    selection::overshoot_columnwise(path, A.data(), MA, NA, B.data(), MB, R.data(),
                                                    L, totals.data());
                  }
                  return Outputs{totals};
                });
}

// A kernel, and the first bytes of its seeds: its sizes (see its decoder), the rest of each
// seed's call following from them.
struct Kernel {
  const char* name;
  void (*run)(Source& s);
  std::vector<std::vector<std::uint8_t>> seeds;
};

const Kernel kKernels[] = {
    {"pair_sqnorms", pair_sqnorms, {{5, 3, 0, 9}, {11, 7, 0, 40}, {9, 5, 0xF0, 20}}},
    {"pair_sqnorms_capped", pair_sqnorms_capped, {{5, 3, 0, 9}, {11, 7, 0, 40}, {9, 5, 0xF0, 20}}},
    {"pair_margin_loss", pair_margin_loss, {{5, 3, 0, 9}, {11, 7, 0, 40}, {9, 5, 0xF0, 20}}},
    {"pair_margin_loss_slopes",
     pair_margin_loss_slopes,
     {{5, 3, 0, 9}, {11, 7, 0, 40}, {9, 5, 0xF0, 20}}},
    {"margin_loss", margin_loss, {{9}, {37}, {0xC2, 0}}},
    {"margin_loss_split", margin_loss_split, {{9}, {37}, {0xC2, 0}}},
    {"margin_loss_slopes", margin_loss_slopes, {{9}, {37}, {0xC2, 0}}},
    {"link_scaled_sqnorms", link_scaled_sqnorms, {{5, 3, 0, 9}, {11, 7, 0, 40}, {9, 5, 0xF0, 20}}},
    {"triplet_rank1_sum", triplet_rank1_sum, {{5, 3, 9}, {11, 7, 40}, {9, 5, 0xC5, 3}}},
    {"link_rank1_sum", link_rank1_sum, {{5, 3, 9}, {11, 7, 40}, {9, 5, 0xC5, 3}}},
    {"k_lowest", k_lowest, {{9, 2, 3}, {37, 3, 5}, {20, 1, 30}}},
    {"overshoot_columnwise", overshoot<false>, {{3, 5, 7, 2}, {5, 21, 9, 3}}},
    {"overshoot_anchorwise", overshoot<true>, {{3, 5, 7, 2}, {5, 21, 9, 3}}},
};

void write_seeds(const std::string& folder) {
  for (const Kernel& k : kKernels) {
    const std::string dir = folder + "/" + k.name;
    std::filesystem::create_directories(dir);
    for (std::size_t i = 0; i < k.seeds.size(); ++i) {
      std::ofstream(dir + "/seed" + std::to_string(i + 1), std::ios::binary)
          .write(reinterpret_cast<const char*>(k.seeds[i].data()),
                 static_cast<std::streamsize>(k.seeds[i].size()));
    }
  }
}

const Kernel* kernel = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  if (const char* folder = std::getenv("KERNELS_FUZZ_WRITE_SEEDS")) {
    write_seeds(folder);
    std::exit(0);
  }
  std::vector<std::string> names;
  for (const Kernel& k : kKernels) {
    names.push_back(k.name);
  }
  fuzz_program::make_links_if_asked((*argv)[0], names);
  const std::string name = fuzz_program::kernel_name((*argv)[0]);
  for (const Kernel& k : kKernels) {
    if (name == k.name) {
      kernel = &k;
    }
  }
  if (kernel == nullptr) {
    std::fprintf(stderr, "differential fuzzer: run it as a link named after a kernel, not as %s\n",
                 name.c_str());
    std::exit(2);
  }
  print_calls = fuzz_program::runs_saved_inputs(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Source source(data, size);
  kernel->run(source);
  return 0;
}
