#include "selection/bin_totals.h"

#include "frame/interrupts.h"

namespace selection {

void bin_totals(const double* values, const double* bins, frame::Index n, double* totals) {
  frame::in_chunks(n, 1, 1, [&](frame::Index first, frame::Index count) {
    for (frame::Index i = first; i < first + count; ++i) {
      double& total = totals[frame::one_based_position(bins[i])];
      total = total + values[i];
    }
  });
}

}  // namespace selection
