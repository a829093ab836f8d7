#include "select/overshoot.h"

namespace selection {
namespace {

// One anchor against one contiguous column of values, each qualifying term folded in as
// (b + total) - a.
double fold_overshoot(const double* values, frame::Index count, double a, double total) {
  for (frame::Index s = 0; s < count; ++s) {
    const double b = values[s];
    if (b > a) {
      total = (b + total) - a;
    }
  }
  return total;
}

}  // namespace

void overshoot_columnwise(const double* A, frame::Index MA, frame::Index NA, const double* B,
                          frame::Index MB, const double* R, frame::Index L, double* totals) {
  for (frame::Index i = 0; i < NA; ++i) {
    const frame::Index offset = i * MA;
    const double* values = B + i * MB;
    double total = totals[i];
    for (frame::Index j = 0; j < L; ++j) {
      total = fold_overshoot(values, MB, A[anchor_position(offset, R[j])], total);
    }
    totals[i] = total;
  }
}

void overshoot_anchorwise(const double* A, frame::Index MA, frame::Index NA, const double* B,
                          frame::Index MB, const double* R, frame::Index L, double* totals) {
  for (frame::Index i = 0; i < NA; ++i) {
    const frame::Index offset = i * MA;
    double total = totals[i];
    for (frame::Index j = 0; j < L; ++j) {
      total = fold_overshoot(B + j * MB, MB, A[anchor_position(offset, R[j])], total);
    }
    totals[i] = total;
  }
}

}  // namespace selection
