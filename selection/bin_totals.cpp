#include "selection/bin_totals.h"

namespace selection {

void bin_totals(const double* values, const double* bins, frame::Index n, double* totals) {
  for (frame::Index i = 0; i < n; ++i) {
    double& total = totals[frame::one_based_position(bins[i])];
    total = total + values[i];
  }
}

}  // namespace selection
