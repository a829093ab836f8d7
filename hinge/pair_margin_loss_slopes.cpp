#include "hinge/pair_margin_loss_slopes.h"

#include <cstdint>
#include <cstring>

#include "distance/sqdistance.h"
#include "frame/index_scan.h"
#include "hinge/pair_margin_loss.h"
#include "hinge/smoothed_hinge.h"

namespace hinge {

namespace {

// a when c holds, else b, by the bits rather than by a branch.
double select(bool c, double a, double b) {
  std::uint64_t x;
  std::uint64_t y;
  std::memcpy(&x, &a, sizeof x);
  std::memcpy(&y, &b, sizeof y);
  const std::uint64_t mask = 0 - static_cast<std::uint64_t>(c);
  const std::uint64_t z = (x & mask) | (y & ~mask);
  double r;
  std::memcpy(&r, &z, sizeof r);
  return r;
}

}  // namespace

GroupedLoss pair_margin_loss_slopes(frame::Path path, const double* X, frame::Index M,
                                    frame::Index N, const double* P, frame::Index K,
                                    const double* T, const double* G, double c, frame::Index k,
                                    double* W, double* S) {
  // The slope column matters only once a pair writes; until then it may be anything.
  const bool slope_column_valid = frame::truncates_into(c, 1, k);
  const frame::Index slope_offset = slope_column_valid ? frame::one_based_position(c) * K : 0;
  GroupedLoss result{0.0, Unwritable::none, 0};
  // Pair i with margin m; false when it stops the pass.
  const auto visit = [&](frame::Index i, double m) {
    const Region r = region(m);
    if (r == Region::flat) {
      return true;
    }
    if (!frame::truncates_into(G[i] - 1.0, 0, k - 1)) {
      result.stop = Unwritable::group;
      result.pair = i;
      return false;
    }
    if (!slope_column_valid) {
      result.stop = Unwritable::slope_column;
      result.pair = i;
      return false;
    }
    result.loss = accumulate(result.loss, loss_term(r, m));
    double& w = W[i + frame::shifted_position(G[i]) * K];
    w = w + weight(r, m);
    S[i + slope_offset] = slope(r, m);
    return true;
  };
  if (path == frame::Path::reference) {
    for (frame::Index i = 0; i < K; ++i) {
      const double t = T[i];
      const double m = distance::bounded_pair_sqdistance(X, M, P, i, t) - t;
      if (!visit(i, m)) {
        return result;
      }
    }
    return result;
  }
  // The fast paths' visit: the region decides by selects, not by branches that random margins
  // would mispredict. A flat pair adds +0.0 to the total (which is never -0.0, so no bit
  // changes) and writes back the values its row of W and S already holds, in its group's
  // column of W if the group index gives one, else in column 0; so W and S must have a column
  // and a valid slope column, else visit takes every pair. A pair that would write outside W
  // or S is left to visit, which stops the pass as the plain loop does.
  const bool selects = k >= 1 && slope_column_valid;
  const frame::IndexBounds group_bounds = frame::truncation_bounds(0, k - 1);
  const auto visit_selected = [&](frame::Index i, double m) {
    const bool linear = m <= 0.0;
    const bool quadratic = !linear & (m < 1.0);
    const bool written = linear | quadratic;
    const double y = G[i] - 1.0;
    const bool group_valid = (y >= group_bounds.low) & (y < group_bounds.high);
    if (!selects || (written & !group_valid)) {
      return visit(i, m);
    }
    const double u = 1.0 - m;
    const double term = select(linear, 0.5 - m, select(quadratic, u * (u * 0.5), 0.0));
    result.loss = accumulate(result.loss, term);
    double& w = W[i + static_cast<frame::Index>(select(group_valid, y, 0.0)) * K];
    w = select(written, w + select(linear, 1.0, u), w);
    double& s = S[i + slope_offset];
    s = select(written, select(linear, -1.0, m - 1.0), s);
    return true;
  };
  // The distances of a block of pairs at once, then the pairs in order.
  double distances[kMarginBlock];
  for (frame::Index first = 0; first < K; first += kMarginBlock) {
    const frame::Index count = K - first < kMarginBlock ? K - first : kMarginBlock;
    distance::bounded_pair_sqdistances(path, X, M, N, P, K, T, first, count, distances);
    for (frame::Index j = 0; j < count; ++j) {
      if (!visit_selected(first + j, distances[j] - T[first + j])) {
        return result;
      }
    }
  }
  return result;
}

}  // namespace hinge
