// A module with a fused multiply-add instruction, for the test that the export check of the
// deliverables finds one.
#include <immintrin.h>

__attribute__((target("fma"))) double fused(double a, double b, double c) {
  return _mm_cvtsd_f64(_mm_fmadd_sd(_mm_set_sd(a), _mm_set_sd(b), _mm_set_sd(c)));
}
