// The vocabulary of frame/vector.h over NEON registers of two doubles: the baseline path of
// every aarch64 build, where NEON is part of the instruction set.
//
// Each operation is the one of frame/vector_sse2.h lane for lane. Plain multiplies and adds
// only: the fused forms (vfmaq, vmlaq) round once where the kernels round twice, and the build
// keeps the compiler from fusing vmulq and vaddq (-ffp-contract=off). The maximum is a compare
// and a select, a > b ? a : b as SSE2's maxpd gives it (b where either is NaN, and where both
// are zeros), not vmaxq, which returns a NaN operand and orders -0 below +0.
#ifndef FRAME_VECTOR_NEON_H
#define FRAME_VECTOR_NEON_H

#include <arm_neon.h>

#include <cstdint>

#include "frame/index.h"

namespace frame {

struct Neon {
  using Vector = float64x2_t;
  using Mask = uint64x2_t;
  static constexpr int kLanes = 2;

  static Vector load(const double* p) { return vld1q_f64(p); }
  static void store(double* p, Vector v) { vst1q_f64(p, v); }
  static Vector broadcast(double x) { return vdupq_n_f64(x); }
  static Vector zero() { return vdupq_n_f64(0.0); }

  static Vector add(Vector a, Vector b) { return vaddq_f64(a, b); }
  static Vector sub(Vector a, Vector b) { return vsubq_f64(a, b); }
  static Vector mul(Vector a, Vector b) { return vmulq_f64(a, b); }
  static Vector max(Vector a, Vector b) { return vbslq_f64(vcgtq_f64(a, b), a, b); }

  static Mask less(Vector a, Vector b) { return vcltq_f64(a, b); }
  static Mask less_equal(Vector a, Vector b) { return vcleq_f64(a, b); }
  static Mask greater(Vector a, Vector b) { return vcgtq_f64(a, b); }
  static Mask greater_equal(Vector a, Vector b) { return vcgeq_f64(a, b); }

  static Mask all_true() { return vdupq_n_u64(~std::uint64_t{0}); }
  static Mask none_true() { return vdupq_n_u64(0); }
  static Mask both(Mask m, Mask n) { return vandq_u64(m, n); }
  static Mask either(Mask m, Mask n) { return vorrq_u64(m, n); }
  static Mask only(Mask m, Mask n) { return vbicq_u64(m, n); }
  static unsigned bits(Mask m) {
    const uint64x2_t top = vshrq_n_u64(m, 63);
    return static_cast<unsigned>(vgetq_lane_u64(top, 0) | (vgetq_lane_u64(top, 1) << 1));
  }

  static Vector select(Mask m, Vector a, Vector b) { return vbslq_f64(m, a, b); }

  // The total in a register of its own: lane 0 is the register's scalar half, so the first
  // addition needs no move.
  using Total = double;
  static Total total(double x) { return x; }
  static double value(Total t) { return t; }
  static Total add_in_order(Total t, Vector v) {
    t = vgetq_lane_f64(v, 0) + t;
    return vgetq_lane_f64(v, 1) + t;
  }

  static void transpose(Vector* x) {
    const float64x2_t low = vzip1q_f64(x[0], x[1]);
    x[1] = vzip2q_f64(x[0], x[1]);
    x[0] = low;
  }

  static void load_transposed(const double* const* c, Index r, Vector* x) {
    x[0] = vld1q_f64(c[0] + r);
    x[1] = vld1q_f64(c[1] + r);
    transpose(x);
  }

  static Vector gather(const double* const* c, Index r) {
    return vcombine_f64(vld1_f64(c[0] + r), vld1_f64(c[1] + r));
  }

  // p[0] and p[2], split from p[1] and p[3] by one structure load.
  static Vector load_every_other(const double* p) { return vld2q_f64(p).val[0]; }
};

}  // namespace frame

#endif  // FRAME_VECTOR_NEON_H
