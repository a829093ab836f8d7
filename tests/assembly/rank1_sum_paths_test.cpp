// Every path of the two rank-one sums against the reference path, bit for bit, on generated
// inputs: every row count through two wide tiles and an odd tail (tiles of four and of eight
// rows), item counts around each path's chunk borders, repeated and aliased indices, weights of 0,
// -0, NaN and infinity, data with NaN, infinities, -0, subnormals and magnitudes that expose the
// order of summation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "assembly/link_rank1_sum.h"
#include "assembly/rank1_upper.h"
#include "assembly/triplet_rank1_sum.h"
#include "tests/support/bits.h"
#include "tests/support/paths.h"

namespace {

using frame::Index;
using testing_bits::bits;

double from_bits(std::uint64_t b) {
  double x;
  std::memcpy(&x, &b, sizeof x);
  return x;
}

// The NaN an invalid operation gives on this processor (sign set on x86, clear on Arm),
// computed at run time. As the only NaN of the inputs it is the only NaN anywhere, so that
// results compare bit for bit. The same NaN with the other sign beside it gives results whose
// NaNs depend on operand order, which no form fixes.
double invalid_operation_nan() {
  volatile double infinity = std::numeric_limits<double>::infinity();
  return infinity - infinity;
}
const double kInvalidNaN = invalid_operation_nan();
const double kPlainNaN = from_bits(bits(kInvalidNaN) ^ 0x8000000000000000u);

// The two kernels share one shape of core: (path, X, M, indices, count, weights, S, scratch).
struct Kernel {
  const char* name;
  Index per_item;      // indices per item
  bool point_weights;  // one weight per column (pairs) rather than per item (triplets)
  void (*core)(frame::Path, const double*, Index, const double*, Index, const double*, double*,
               double*);
  Index (*scratch)(frame::Path, Index, Index);
  Index (*chunk)(frame::Path, Index, Index);  // items per chunk of a fast path
};

const Kernel kKernels[] = {
    {"triplet_rank1_sum", 3, false, assembly::triplet_rank1_sum,
     assembly::triplet_rank1_sum_scratch,
     assembly::rank1_upper::path_chunk_items<assembly::rank1_upper::TripletTerm>},
    {"link_rank1_sum", 2, true, assembly::link_rank1_sum, assembly::link_rank1_sum_scratch,
     assembly::rank1_upper::path_chunk_items<assembly::rank1_upper::PairTerm>},
};

struct Inputs {
  Index M = 0;
  Index N = 0;
  Index count = 0;
  std::vector<double> X;
  std::vector<double> indices;
  std::vector<double> weights;
  std::vector<double> start;  // S on entry, symmetric
};

// S from the core on `path`, in arrays of exactly the sizes it may touch; the scratch starts
// as NaN, so that a path that used scratch it had not written would show.
std::vector<double> run(const Kernel& kernel, frame::Path path, const Inputs& in) {
  std::vector<double> S = in.start;
  std::vector<double> scratch(static_cast<std::size_t>(kernel.scratch(path, in.M, in.count)),
                              kInvalidNaN);
  kernel.core(path, in.X.data(), in.M, in.indices.data(), in.count,
              in.weights.empty() ? nullptr : in.weights.data(), S.data(), scratch.data());
  return S;
}

class Generator {
 public:
  explicit Generator(std::uint64_t seed) : random_(seed) {}

  Index pick(Index n) { return std::uniform_int_distribution<Index>(0, n - 1)(random_); }
  double unit() { return std::uniform_real_distribution<double>(0.0, 1.0)(random_); }

  // Finite values across many binades, with zeros of both signs, subnormals, small integers
  // whose products cancel exactly, and 2^27 + k whose products (about 2^54) absorb the 1s
  // beside them unless the sums keep their order.
  double finite() {
    switch (pick(10)) {
      case 0:
        return 0.0;
      case 1:
        return -0.0;
      case 2:
        return std::ldexp(2.0 * unit() - 1.0, -1050);
      case 3:
        return static_cast<double>(pick(7) - 3);
      case 4:
        return (pick(2) == 0 ? 1.0 : -1.0) * (134217728.0 + static_cast<double>(pick(5) - 2));
      default:
        return std::ldexp(2.0 * unit() - 1.0, static_cast<int>(pick(41)) - 20);
    }
  }

  // With probability `rate` a NaN, an infinity or a value whose products overflow.
  double value(double rate, double nan) {
    if (unit() >= rate) {
      return finite();
    }
    const double specials[] = {nan, INFINITY, -INFINITY, 0x1p600, -0x1p600};
    return specials[pick(5)];
  }

  // A 1-based index of one of N columns, with a fractional part that truncation drops.
  double index(Index N) {
    const double fractions[] = {0.0, 0.25, 0.5, 0.999};
    return static_cast<double>(1 + pick(N)) + fractions[pick(4)];
  }

  // Items whose indices are often aliased (anchor = near, anchor = far, near = far, all three
  // equal) or repeat the item before, swapped or not.
  std::vector<double> items(Index count, Index per_item, Index N) {
    std::vector<double> out;
    for (Index t = 0; t < count; ++t) {
      double i[3] = {index(N), index(N), index(N)};
      const Index pattern = t > 0 ? pick(7) : 0;
      const double* const before = t > 0 ? out.data() + (t - 1) * per_item : nullptr;
      switch (pattern) {
        case 1:
          i[1] = i[0];
          break;
        case 2:
          i[per_item - 1] = i[0];
          break;
        case 3:
          i[2] = i[1];
          break;
        case 4:
          i[1] = i[2] = i[0];
          break;
        case 5:
          std::copy(before, before + per_item, i);
          break;
        case 6:
          std::copy(before, before + per_item, i);
          std::swap(i[0], i[per_item - 1]);
          break;
        default:
          break;
      }
      out.insert(out.end(), i, i + per_item);
    }
    return out;
  }

  // Inputs over N = 7 columns, so that columns repeat; `rate` of specials in X and weights.
  Inputs inputs(const Kernel& kernel, Index M, Index count, double rate, double nan,
                bool zero_start) {
    Inputs in;
    in.M = M;
    in.N = 7;
    in.count = count;
    for (Index e = 0; e < M * in.N; ++e) {
      in.X.push_back(value(rate, nan));
    }
    in.indices = items(count, kernel.per_item, in.N);
    const Index weights = kernel.point_weights ? in.N : count;
    for (Index e = 0; e < weights; ++e) {
      in.weights.push_back(value(rate, nan));
    }
    in.start.assign(static_cast<std::size_t>(M * M), 0.0);
    if (!zero_start) {
      for (Index m = 0; m < M; ++m) {
        for (Index n = m; n < M; ++n) {
          in.start[m * M + n] = in.start[n * M + m] = finite();
        }
      }
    }
    return in;
  }

 private:
  std::mt19937_64 random_;
};

std::string hex(double x) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%016llx", static_cast<unsigned long long>(bits(x)));
  return text;
}

// Equal bit for bit; with `any_nan`, a NaN also matches any other NaN.
::testing::AssertionResult same_entries(const std::vector<double>& expected,
                                        const std::vector<double>& actual, bool any_nan) {
  if (expected.size() != actual.size()) {
    return ::testing::AssertionFailure() << "sizes " << expected.size() << " and " << actual.size();
  }
  for (std::size_t e = 0; e < expected.size(); ++e) {
    const bool same = any_nan ? testing_bits::same_result(expected[e], actual[e])
                              : bits(expected[e]) == bits(actual[e]);
    if (!same) {
      return ::testing::AssertionFailure()
             << "entry " << e << ": " << expected[e] << " (" << hex(expected[e]) << ") against "
             << actual[e] << " (" << hex(actual[e]) << ")";
    }
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult exactly_symmetric(const std::vector<double>& S, Index M) {
  for (Index m = 0; m < M; ++m) {
    for (Index n = m + 1; n < M; ++n) {
      if (bits(S[m * M + n]) != bits(S[n * M + m])) {
        return ::testing::AssertionFailure()
               << "entries (" << m << ", " << n << ") and (" << n << ", " << m << ") differ";
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// Items per full chunk of `path` at M rows: the counts around its multiples cross chunk
// borders.
Index chunk_of(const Kernel& kernel, frame::Path path, Index M) {
  return kernel.chunk(path, std::max<Index>(M, 1), Index{1} << 40);
}

TEST(RankOneSumPaths, MatchTheReferenceAtEveryRowCountAndChunkBorder) {
  Generator generate(20240611);
  // Every tail of a tile of four or eight rows up to two wide tiles of each, and beyond.
  std::vector<Index> row_counts;
  for (Index M = 0; M <= 33; ++M) {
    row_counts.push_back(M);
  }
  row_counts.insert(row_counts.end(), {37, 40, 47, 49, 64});
  for (const Kernel& kernel : kKernels) {
    for (const Index M : row_counts) {
      for (const frame::Path path : test_paths::fast_paths()) {
        const Index L = chunk_of(kernel, path, M);
        for (const Index count : {Index{0}, Index{1}, Index{3}, L - 1, L, L + 1, 2 * L + 3}) {
          const Inputs in = generate.inputs(kernel, M, count, 0.0, kInvalidNaN, count % 2 == 0);
          const std::vector<double> expected = run(kernel, frame::Path::reference, in);
          const std::vector<double> S = run(kernel, path, in);
          EXPECT_TRUE(same_entries(expected, S, false))
              << kernel.name << ", " << frame::path_name(path) << ", M = " << M
              << ", items = " << count;
          EXPECT_TRUE(exactly_symmetric(S, M))
              << kernel.name << ", " << frame::path_name(path) << ", M = " << M;
        }
      }
    }
  }
}

TEST(RankOneSumPaths, MatchTheReferenceWithNaNAndInfinities) {
  Generator generate(977);
  for (const Kernel& kernel : kKernels) {
    for (Index M = 1; M <= 13; ++M) {
      for (const Index count : {1, 2, 5, 17, 40}) {
        // The invalid-operation NaN alone gives the same NaN everywhere: every bit compares.
        // With the other NaN too, NaNs match NaNs; every other entry still compares exactly.
        for (const double nan : {kInvalidNaN, kPlainNaN}) {
          const bool any_nan = bits(nan) != bits(kInvalidNaN);
          const Inputs in = generate.inputs(kernel, M, count, 0.04, nan, true);
          const std::vector<double> expected = run(kernel, frame::Path::reference, in);
          if (!any_nan) {
            EXPECT_TRUE(exactly_symmetric(expected, M)) << kernel.name << ", M = " << M;
          }
          for (const frame::Path path : test_paths::fast_paths()) {
            const std::vector<double> S = run(kernel, path, in);
            EXPECT_TRUE(same_entries(expected, S, any_nan))
                << kernel.name << ", " << frame::path_name(path) << ", M = " << M
                << ", items = " << count << (any_nan ? ", both NaNs" : "");
            // The tiled forms of every fast path copy the upper triangle, whatever NaNs meet.
            EXPECT_TRUE(exactly_symmetric(S, M))
                << kernel.name << ", " << frame::path_name(path) << ", M = " << M;
          }
        }
      }
    }
  }
}

// The generated inputs are fit to catch a change of order: summing the items backwards changes
// the bits.
TEST(RankOneSumPaths, GeneratedInputsExposeTheOrderOfSummation) {
  Generator generate(31);
  for (const Kernel& kernel : kKernels) {
    const Inputs in = generate.inputs(kernel, 9, 200, 0.0, kInvalidNaN, true);
    Inputs backwards = in;
    for (Index t = 0; t < in.count; ++t) {
      const Index from = (in.count - 1 - t) * kernel.per_item;
      std::copy(in.indices.begin() + from, in.indices.begin() + from + kernel.per_item,
                backwards.indices.begin() + t * kernel.per_item);
      if (!kernel.point_weights) {
        backwards.weights[t] = in.weights[in.count - 1 - t];
      }
    }
    EXPECT_FALSE(same_entries(run(kernel, frame::Path::reference, in),
                              run(kernel, frame::Path::reference, backwards), false))
        << kernel.name;
  }
}

}  // namespace
