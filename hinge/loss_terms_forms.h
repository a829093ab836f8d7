// The fast form of add_loss_terms (hinge/loss_terms.h) over the registers V of one path,
// included once per path by frame/vector_paths.h; no include guard, for that reason.
//
// V::kLanes margins a step. A flat margin gets the term +0.0; adding +0.0 changes no loss
// total, since a total is never -0.0 (it starts at +0.0 and every term is positive), so the
// terms are added to the total one margin after the other in visiting order, as term + total,
// and give the same bits as the plain loop's. Weights and slopes are added only where the
// margin is not flat: elsewhere the old value is kept by a select.
#include "hinge/smoothed_hinge_registers.h"

template <class V, bool kWeights, bool kSlopes>
KERNELS_FLATTEN double add_terms_wide(const double* margins, frame::Index count, double total,
                                      double* weights, double* slopes) {
  auto sum = V::total(total);
  frame::Index i = 0;
  for (; i + V::kLanes <= count; i += V::kLanes) {
    const HingeLanes<V> h(V::load(margins + i));
    sum = V::add_in_order(sum, h.loss_term());
    const auto written = h.written();
    if (kWeights) {
      const auto old = V::load(weights + i);
      V::store(weights + i, V::select(written, V::add(old, h.weight()), old));
    }
    if (kSlopes) {
      const auto old = V::load(slopes + i);
      V::store(slopes + i, V::select(written, V::add(old, h.slope()), old));
    }
  }
  return add_terms_plain<kWeights, kSlopes>(margins + i, count - i, V::value(sum),
                                            kWeights ? weights + i : weights,
                                            kSlopes ? slopes + i : slopes);
}
