// The loss terms of many margins added to a total, with their weights and slopes where asked
// for: the plain loop of the reference path, and the fast form (hinge/loss_terms_forms.h) that
// takes several margins at once without a branch on the region.
#ifndef HINGE_LOSS_TERMS_H
#define HINGE_LOSS_TERMS_H

#include "frame/dispatch.h"
#include "frame/index.h"
#include "frame/interrupts.h"
#include "frame/vector.h"
#include "hinge/smoothed_hinge.h"

namespace hinge {

namespace detail {

// The plain loop, for the reference path and what the vector forms leave over.
template <bool kWeights, bool kSlopes>
double add_terms_plain(const double* margins, frame::Index count, double total, double* weights,
                       double* slopes) {
  for (frame::Index i = 0; i < count; ++i) {
    const double m = margins[i];
    const Region r = region(m);
    if (r != Region::flat) {
      total = accumulate(total, loss_term(r, m));
      if (kWeights) {
        weights[i] = weights[i] + weight(r, m);
      }
      if (kSlopes) {
        slopes[i] = slopes[i] + slope(r, m);
      }
    }
  }
  return total;
}

#define KERNELS_VECTOR_FORMS "hinge/loss_terms_forms.h"
#include "frame/vector_paths.h"

}  // namespace detail

// total with the loss terms of margins[0..count) added in ascending order, and, when kWeights
// and kSlopes ask for them, the weight and slope of every margin outside the flat region added
// to weights[i] and slopes[i] (not read or written otherwise). In chunks (frame/interrupts.h),
// the total carried from one to the next: the same additions in the same order.
template <bool kWeights, bool kSlopes>
double add_loss_terms(frame::Path path, const double* margins, frame::Index count, double total,
                      double* weights, double* slopes) {
  using Form = double (*)(const double*, frame::Index, double, double*, double*);
  static constexpr frame::Forms<Form> kForms{
      detail::add_terms_plain<kWeights, kSlopes>,
      detail::baseline::add_terms_wide<detail::baseline::Registers, kWeights, kSlopes>,
      detail::avx2::add_terms_wide<detail::avx2::Registers, kWeights, kSlopes>,
      detail::avx512::add_terms_wide<detail::avx512::Registers, kWeights, kSlopes>,
  };
  frame::in_chunks(count, 1, 16, [&](frame::Index first, frame::Index n) {
    total = kForms[path](margins + first, n, total, kWeights ? weights + first : weights,
                         kSlopes ? slopes + first : slopes);
  });
  return total;
}

}  // namespace hinge

#endif  // HINGE_LOSS_TERMS_H
