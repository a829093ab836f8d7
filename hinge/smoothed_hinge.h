// The smoothed hinge rule shared by the five hinge kernels: the region of a margin, its loss
// term, hinge slope and hinge weight, and the step that adds a loss term to the loss total.
//
// Every kernel must give the same bits for the same margin, so each value is formed by exactly
// the operations written here, each rounded on its own (the build forbids contraction into
// fused multiply-add).
// smoothed_hinge_registers.h is the same rule over a register of margins, by selects, for the
// fast forms.
#ifndef HINGE_SMOOTHED_HINGE_H
#define HINGE_SMOOTHED_HINGE_H

namespace hinge {

enum class Region {
  linear,     // m <= 0, also -0.0 and -Inf
  quadratic,  // 0 < m < 1
  flat,       // m >= 1, +Inf and NaN: no loss term, nothing written
};

// Two ordered tests in this order; a NaN fails both and is flat.
inline Region region(double m) {
  if (m <= 0.0) {
    return Region::linear;
  }
  if (0.0 < m && m < 1.0) {
    return Region::quadratic;
  }
  return Region::flat;
}

// The loss term of a margin in the linear or quadratic region: 0.5 - m, or u * (u * 0.5) with
// u = 1 - m. The square is never expanded: 0.5 - m + 0.5 * m * m gives other doubles.
inline double loss_term(Region r, double m) {
  if (r == Region::linear) {
    return 0.5 - m;
  }
  const double u = 1.0 - m;
  return u * (u * 0.5);
}

// The derivative of the loss term in m, in the linear or quadratic region.
inline double slope(Region r, double m) { return r == Region::linear ? -1.0 : m - 1.0; }

// The negated slope, in the linear or quadratic region; 1 - m is the exact negation of m - 1.
inline double weight(Region r, double m) { return r == Region::linear ? 1.0 : 1.0 - m; }

// One step of the loss total: the term is added to the total, in visiting order, so that the
// total is the left-to-right sum of the terms starting from 0.0.
inline double accumulate(double total, double term) { return term + total; }

}  // namespace hinge

#endif  // HINGE_SMOOTHED_HINGE_H
