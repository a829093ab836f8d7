// Every code path of the two overshoot cores gives the reference path's bits: every count of
// columns left after the widest group of columns, every row tail, anchors that repeat, have a
// fraction or equal a value, non-finite and subnormal values, magnitudes at which the order of
// the additions shows in the last bits, and totals that do not start at zero.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "selection/overshoot.h"
#include "tests/support/bits.h"
#include "tests/support/paths.h"

namespace {

using frame::Index;
using frame::Path;
using testing_bits::bits;

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double k2p27 = 134217728.0;  // 2^27: a 1 added to a multiple of it is lost or kept
constexpr double k2p53 = 9007199254740992.0;

using Kernel = void (*)(Path, const double*, Index, Index, const double*, Index, const double*,
                        Index, double*);

struct Case {
  Index MA, NA, MB, L;
  std::vector<double> A, B, R, start;
};

// A value of A or B: mostly small integers (so that values equal anchors), large magnitudes next
// to ones, zeros of both signs, subnormals, and with `specials` infinities and NaN.
double value(std::mt19937_64& random, bool specials) {
  std::uniform_int_distribution<int> kind(0, 15);
  std::uniform_int_distribution<int> small(-3, 3);
  std::normal_distribution<double> normal;
  switch (kind(random)) {
    case 0:
      return k2p27;
    case 1:
      return k2p53;
    case 2:
      return kind(random) < 8 ? 0.0 : -0.0;
    case 3:
      return 5e-324 * small(random);
    case 4:
      if (specials) {
        const int which = kind(random);
        return which < 5 ? kInf : which < 10 ? -kInf : kNaN;
      }
      return 1.0;
    case 5:
    case 6:
    case 7:
    case 8:
      return small(random);
    default:
      return normal(random);
  }
}

// Anchor rows of an MA-row anchor matrix: whole rows, rows with a fraction (which truncates
// away), and rows listed twice.
std::vector<double> anchor_rows(std::mt19937_64& random, Index MA, Index L) {
  std::uniform_int_distribution<Index> row(1, MA);
  std::uniform_int_distribution<int> kind(0, 5);
  std::vector<double> R;
  for (Index j = 0; j < L; ++j) {
    const int k = kind(random);
    if (k == 0 && j > 0) {
      R.push_back(R[static_cast<std::size_t>(j - 1)]);
    } else {
      R.push_back(static_cast<double>(row(random)) + (k == 1 ? 0.5 : k == 2 ? 0.999 : 0.0));
    }
  }
  return R;
}

Case make_case(std::mt19937_64& random, bool anchorwise, Index MA, Index NA, Index MB, Index L,
               bool specials, bool zero_start) {
  Case c{MA, NA, MB, L, {}, {}, anchor_rows(random, MA, L), {}};
  for (Index i = 0; i < MA * NA; ++i) {
    c.A.push_back(value(random, specials));
  }
  for (Index i = 0; i < MB * (anchorwise ? L : NA); ++i) {
    c.B.push_back(value(random, specials));
  }
  for (Index i = 0; i < NA; ++i) {
    c.start.push_back(zero_start ? 0.0 : value(random, specials));
  }
  return c;
}

std::vector<double> totals(Kernel kernel, Path path, const Case& c) {
  std::vector<double> out = c.start;
  out.push_back(-7.0);  // must stay as it is
  kernel(path, c.A.data(), c.MA, c.NA, c.B.data(), c.MB, c.R.data(), c.L, out.data());
  EXPECT_EQ(out.back(), -7.0) << "written past the last total";
  out.pop_back();
  return out;
}

void expect_paths_agree(Kernel kernel, const Case& c) {
  const std::vector<double> expected = totals(kernel, Path::reference, c);
  for (Path path : test_paths::fast_paths()) {
    ASSERT_EQ(bits(totals(kernel, path, c)), bits(expected))
        << frame::path_name(path) << ", MA = " << c.MA << ", NA = " << c.NA << ", MB = " << c.MB
        << ", L = " << c.L;
  }
}

TEST(OvershootPaths, EveryPathGivesTheReferenceBits) {
  std::mt19937_64 random(6201);
  for (bool anchorwise : {false, true}) {
    const Kernel kernel =
        anchorwise ? selection::overshoot_anchorwise : selection::overshoot_columnwise;
    // Columns through two groups of the widest form and past, rows through two row steps.
    for (Index NA = 0; NA <= 35; ++NA) {
      for (Index MB : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 13}) {
        for (Index L : {0, 1, 2, 5}) {
          for (bool specials : {false, true}) {
            SCOPED_TRACE(anchorwise ? "overshoot_anchorwise" : "overshoot_columnwise");
            expect_paths_agree(kernel, make_case(random, anchorwise, 3, NA, MB, L, specials, true));
            expect_paths_agree(kernel,
                               make_case(random, anchorwise, 3, NA, MB, L, specials, false));
          }
        }
      }
    }
  }
}

// Larger shapes, as the toolbox calls them: many terms per total, so that a term folded in out
// of order shows in the last bits.
TEST(OvershootPaths, ManyTermsPerTotalGiveTheReferenceBits) {
  std::mt19937_64 random(6202);
  for (bool anchorwise : {false, true}) {
    const Kernel kernel =
        anchorwise ? selection::overshoot_anchorwise : selection::overshoot_columnwise;
    for (Index NA : {17, 40}) {
      SCOPED_TRACE(anchorwise ? "overshoot_anchorwise" : "overshoot_columnwise");
      expect_paths_agree(kernel, make_case(random, anchorwise, 50, NA, 203, 20, false, true));
      expect_paths_agree(kernel, make_case(random, anchorwise, 50, NA, 203, 20, true, true));
    }
  }
}

// Fractional anchor rows whose position is formed in double at a column offset where the sum
// rounds: the fast paths take the same anchor as the reference.
TEST(OvershootPaths, AnchorsFormedInDoubleAsTheReferenceForms) {
  std::mt19937_64 random(6203);
  const double x = 2.0 - std::numeric_limits<double>::epsilon();
  for (bool anchorwise : {false, true}) {
    const Kernel kernel =
        anchorwise ? selection::overshoot_anchorwise : selection::overshoot_columnwise;
    Case c = make_case(random, anchorwise, 2, 21, 6, 3, false, true);
    c.R = {x, 1.0, x};
    for (Index i = 0; i < c.MA * c.NA; ++i) {
      c.A[static_cast<std::size_t>(i)] = static_cast<double>(i % 5) - 2.0;  // distinct rows
    }
    expect_paths_agree(kernel, c);
  }
}

}  // namespace
