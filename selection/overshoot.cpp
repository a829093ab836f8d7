#include "selection/overshoot.h"

#include <limits>

#include "frame/interrupts.h"
#include "frame/vector.h"

namespace selection {
namespace {

using frame::Index;

// One anchor against one contiguous column of values, each qualifying term folded in as
// (b + total) - a.
double fold_overshoot(const double* values, Index count, double a, double total) {
  for (Index s = 0; s < count; ++s) {
    const double b = values[s];
    if (b > a) {
      total = (b + total) - a;
    }
  }
  return total;
}

void overshoot_reference(bool anchorwise, const double* A, Index MA, Index NA, const double* B,
                         Index MB, const double* R, Index L, double* totals) {
  for (Index i = 0; i < NA; ++i) {
    const Index offset = i * MA;
    double total = totals[i];
    for (Index j = 0; j < L; ++j) {
      const double* values = anchorwise ? B + j * MB : B + i * MB;
      total = fold_overshoot(values, MB, A[anchor_position(offset, R[j])], total);
    }
    totals[i] = total;
  }
}

// The fast forms keep every column's total in its own vector lane, kWidth columns from `first`
// on at a time. Each lane folds in its terms exactly as fold_overshoot() does, anchors in order
// and rows from the top, with the condition as a select instead of a branch; only independent
// totals run side by side. Lanes past the last column hold a total of 0 that is never stored,
// a NaN anchor (so that no term enters) and the values of the last real column.
template <int kWidth>
struct Lanes {
  alignas(32) double lane[kWidth];  // totals on entry and exit, anchors in between
  const double* values[kWidth];     // overshoot_columnwise: each lane's column of B
  Index first;
  Index count;

  // B is null for overshoot_anchorwise, whose lanes share one column of values.
  Lanes(const double* B, Index MB, const double* totals, Index first_column, Index columns)
      : first(first_column), count(columns < kWidth ? columns : kWidth) {
    for (int l = 0; l < kWidth; ++l) {
      lane[l] = l < count ? totals[first + l] : 0.0;
      values[l] = B == nullptr ? nullptr : B + (first + (l < count ? l : count - 1)) * MB;
    }
  }

  // The lanes' anchors of anchor row x.
  void anchors(const double* A, Index MA, double x) {
    for (int l = 0; l < kWidth; ++l) {
      lane[l] = l < count ? A[anchor_position((first + l) * MA, x)]
                          : std::numeric_limits<double>::quiet_NaN();
    }
  }

  void store(double* totals) const {
    for (Index l = 0; l < count; ++l) {
      totals[first + l] = lane[l];
    }
  }
};

#define KERNELS_VECTOR_FORMS "selection/overshoot_forms.h"
#include "frame/vector_paths.h"

template <bool kAnchorwise>
void overshoot_plain(const double* A, Index MA, Index NA, const double* B, Index MB,
                     const double* R, Index L, double* totals) {
  overshoot_reference(kAnchorwise, A, MA, NA, B, MB, R, L, totals);
}

template <bool kAnchorwise>
void overshoot(frame::Path path, const double* A, Index MA, Index NA, const double* B, Index MB,
               const double* R, Index L, double* totals) {
  using Form =
      void (*)(const double*, Index, Index, const double*, Index, const double*, Index, double*);
  static constexpr frame::Forms<Form> kForms{
      overshoot_plain<kAnchorwise>,
      baseline::overshoot_groups<baseline::Registers, kAnchorwise>,
      avx2::overshoot_groups<avx2::Registers, kAnchorwise>,
      // avx512: AVX2's form
      avx2::overshoot_groups<avx2::Registers, kAnchorwise>,
  };
  kForms[path](A, MA, NA, B, MB, R, L, totals);
}

}  // namespace

void overshoot_columnwise(frame::Path path, const double* A, Index MA, Index NA, const double* B,
                          Index MB, const double* R, Index L, double* totals) {
  overshoot<false>(path, A, MA, NA, B, MB, R, L, totals);
}

void overshoot_anchorwise(frame::Path path, const double* A, Index MA, Index NA, const double* B,
                          Index MB, const double* R, Index L, double* totals) {
  overshoot<true>(path, A, MA, NA, B, MB, R, L, totals);
}

}  // namespace selection
