#include "selection/bin_totals.h"

namespace selection {

void bin_totals(const double* values, const double* bins, frame::Index n, double* totals) {
  for (frame::Index i = 0; i < n; ++i) {
    double& total = totals[frame::one_based_position(bins[i])];
    total = total + values[i];
  }
}

namespace {

bool within(double x, frame::IndexBounds bounds) { return x >= bounds.low && x < bounds.high; }

}  // namespace

frame::Index bin_totals_checked(const double* values, const double* bins, frame::Index n,
                                frame::IndexBounds bounds, double* totals) {
  // Four indices checked with one branch, then their four additions in value order (some of
  // them may fall into one bin); the last few, and a group with an index outside, one by one.
  // Groups of eight, and positions converted a block ahead, measured slower.
  frame::Index i = 0;
  for (; i + 4 <= n; i += 4) {
    // Read before any addition, which the compiler must otherwise assume could change them.
    const double x0 = bins[i];
    const double x1 = bins[i + 1];
    const double x2 = bins[i + 2];
    const double x3 = bins[i + 3];
    if (!(within(x0, bounds) & within(x1, bounds) & within(x2, bounds) & within(x3, bounds))) {
      break;
    }
    const frame::Index p0 = frame::one_based_position(x0);
    const frame::Index p1 = frame::one_based_position(x1);
    const frame::Index p2 = frame::one_based_position(x2);
    const frame::Index p3 = frame::one_based_position(x3);
    totals[p0] = totals[p0] + values[i];
    totals[p1] = totals[p1] + values[i + 1];
    totals[p2] = totals[p2] + values[i + 2];
    totals[p3] = totals[p3] + values[i + 3];
  }
  for (; i < n; ++i) {
    const double x = bins[i];
    if (!within(x, bounds)) {
      return i;  // NaN too
    }
    double& total = totals[frame::one_based_position(x)];
    total = total + values[i];
  }
  return n;
}

}  // namespace selection
