// The vocabulary of frame/vector.h over one double: the registers of the baseline path where
// the build has no vector registers, and of the forms that decide by selects one value at a
// time.
#ifndef FRAME_VECTOR_SCALAR_H
#define FRAME_VECTOR_SCALAR_H

#include <cstdint>
#include <cstring>

#include "frame/index.h"

namespace frame {

struct Scalar {
  using Vector = double;
  using Mask = bool;
  static constexpr int kLanes = 1;

  static Vector load(const double* p) { return *p; }
  static void store(double* p, Vector v) { *p = v; }
  static Vector broadcast(double x) { return x; }
  static Vector zero() { return 0.0; }

  static Vector add(Vector a, Vector b) { return a + b; }
  static Vector sub(Vector a, Vector b) { return a - b; }
  static Vector mul(Vector a, Vector b) { return a * b; }
  static Vector max(Vector a, Vector b) { return a > b ? a : b; }

  static Mask less(Vector a, Vector b) { return a < b; }
  static Mask less_equal(Vector a, Vector b) { return a <= b; }
  static Mask greater(Vector a, Vector b) { return a > b; }
  static Mask greater_equal(Vector a, Vector b) { return a >= b; }

  static Mask all_true() { return true; }
  static Mask none_true() { return false; }
  static Mask both(Mask m, Mask n) { return m & n; }
  static Mask either(Mask m, Mask n) { return m | n; }
  static Mask only(Mask m, Mask n) { return m & !n; }
  static unsigned bits(Mask m) { return m ? 1u : 0u; }

  // By the bits rather than by a branch, which random truths would mispredict.
  static Vector select(Mask m, Vector a, Vector b) {
    std::uint64_t x;
    std::uint64_t y;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    const std::uint64_t ones = 0 - static_cast<std::uint64_t>(m);
    const std::uint64_t z = (x & ones) | (y & ~ones);
    double r;
    std::memcpy(&r, &z, sizeof r);
    return r;
  }

  using Total = double;
  static Total total(double x) { return x; }
  static double value(Total t) { return t; }
  static Total add_in_order(Total t, Vector v) { return v + t; }
  static void transpose(Vector*) {}
  static void load_transposed(const double* const* c, Index r, Vector* x) { x[0] = c[0][r]; }
  static Vector gather(const double* const* c, Index r) { return c[0][r]; }
  static Vector load_every_other(const double* p) { return *p; }
};

}  // namespace frame

#endif  // FRAME_VECTOR_SCALAR_H
