#include "selection/bin_totals.h"

#include "frame/interrupts.h"

namespace selection {
namespace {

void add_into_bins(const double* values, const double* bins, frame::Index n, double* totals) {
  for (frame::Index i = 0; i < n; ++i) {
    double& total = totals[frame::one_based_position(bins[i])];
    total = total + values[i];
  }
}

}  // namespace

void bin_totals(const double* values, const double* bins, frame::Index n, double* totals) {
  frame::in_chunks(n, 1, 1, [&](frame::Index first, frame::Index count) {
    add_into_bins(values + first, bins + first, count, totals);
  });
}

}  // namespace selection
