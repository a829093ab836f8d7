// The vocabulary of frame/vector.h over SSE2 registers of two doubles: the baseline path of
// every x86-64 build (and of a 32-bit x86 build compiled for SSE2).
#ifndef FRAME_VECTOR_SSE2_H
#define FRAME_VECTOR_SSE2_H

#include <emmintrin.h>

#include "frame/index.h"

namespace frame {

// Wraps SSE2 intrinsics as stateless operations on two doubles at a time. Comparisons give masks
// whose lanes are all ones or all zeros; the mask operations combine them, select() blends through
// them and bits() packs them into an integer, lane 0 in bit 0. Loads and stores take unaligned
// addresses. A running sum starts in total(), grows through add_in_order() and is read by value().
struct Sse2 {
  using Vector = __m128d;
  using Mask = __m128d;
  static constexpr int kLanes = 2;

  static Vector load(const double* p) { return _mm_loadu_pd(p); }
  static void store(double* p, Vector v) { _mm_storeu_pd(p, v); }
  static Vector broadcast(double x) { return _mm_set1_pd(x); }
  static Vector zero() { return _mm_setzero_pd(); }

  static Vector add(Vector a, Vector b) { return _mm_add_pd(a, b); }
  static Vector sub(Vector a, Vector b) { return _mm_sub_pd(a, b); }
  static Vector mul(Vector a, Vector b) { return _mm_mul_pd(a, b); }
  // Operand order matters: a NaN in either lane or two zeros give b, so max(-0.0, 0.0) is 0.0.
  static Vector max(Vector a, Vector b) { return _mm_max_pd(a, b); }

  static Mask less(Vector a, Vector b) { return _mm_cmplt_pd(a, b); }
  static Mask less_equal(Vector a, Vector b) { return _mm_cmple_pd(a, b); }
  static Mask greater(Vector a, Vector b) { return _mm_cmpgt_pd(a, b); }
  static Mask greater_equal(Vector a, Vector b) { return _mm_cmpge_pd(a, b); }

  static Mask all_true() {
    const __m128d z = _mm_setzero_pd();
    return _mm_cmpeq_pd(z, z);
  }
  static Mask none_true() { return _mm_setzero_pd(); }
  static Mask both(Mask m, Mask n) { return _mm_and_pd(m, n); }
  static Mask either(Mask m, Mask n) { return _mm_or_pd(m, n); }
  // The intrinsic complements its first operand, so n goes first to give m and not n.
  static Mask only(Mask m, Mask n) { return _mm_andnot_pd(n, m); }
  static unsigned bits(Mask m) { return static_cast<unsigned>(_mm_movemask_pd(m)); }

  static Vector select(Mask m, Vector a, Vector b) {
    return _mm_or_pd(_mm_and_pd(m, a), _mm_andnot_pd(m, b));
  }

  // The total in the low lane, so that the additions need no move between them.
  using Total = __m128d;
  static Total total(double x) { return _mm_set_sd(x); }
  static double value(Total t) { return _mm_cvtsd_f64(t); }
  static Total add_in_order(Total t, Vector v) {
    // Lane 0 goes in before lane 1, as rounding depends on the order: 1 with {2, 3} gives 3, then
    // 6.
    t = _mm_add_sd(v, t);
    return _mm_add_sd(_mm_unpackhi_pd(v, v), t);
  }

  static void transpose(Vector* x) {
    const __m128d low = _mm_unpacklo_pd(x[0], x[1]);
    x[1] = _mm_unpackhi_pd(x[0], x[1]);
    // Written last, because the unpack into x[1] still reads the old x[0].
    x[0] = low;
  }

  static void load_transposed(const double* const* c, Index r, Vector* x) {
    x[0] = _mm_loadu_pd(c[0] + r);
    x[1] = _mm_loadu_pd(c[1] + r);
    transpose(x);
  }

  // _mm_set_pd takes the high lane first, so column 0 lands in lane 0.
  static Vector gather(const double* const* c, Index r) { return _mm_set_pd(c[1][r], c[0][r]); }

  // Gives p[0] and p[2], but p[3] is loaded too and must be readable.
  static Vector load_every_other(const double* p) {
    return _mm_unpacklo_pd(_mm_loadu_pd(p), _mm_loadu_pd(p + 2));
  }
};

}  // namespace frame

#endif  // FRAME_VECTOR_SSE2_H
