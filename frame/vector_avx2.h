// The vocabulary of frame/vector.h over AVX registers of four doubles: the AVX2 path. Every
// operation carries the path's target (KERNELS_TARGET_AVX2) and is called only from code
// compiled for it (frame/vector_paths.h), on a machine where runs(Path::avx2) holds.
#ifndef FRAME_VECTOR_AVX2_H
#define FRAME_VECTOR_AVX2_H

#include <immintrin.h>

#include "frame/dispatch.h"
#include "frame/index.h"

namespace frame {

struct Avx2 {
  using Vector = __m256d;
  using Mask = __m256d;
  static constexpr int kLanes = 4;

  KERNELS_TARGET_AVX2 static Vector load(const double* p) { return _mm256_loadu_pd(p); }
  KERNELS_TARGET_AVX2 static void store(double* p, Vector v) { _mm256_storeu_pd(p, v); }
  KERNELS_TARGET_AVX2 static Vector broadcast(double x) { return _mm256_set1_pd(x); }
  KERNELS_TARGET_AVX2 static Vector zero() { return _mm256_setzero_pd(); }

  KERNELS_TARGET_AVX2 static Vector add(Vector a, Vector b) { return _mm256_add_pd(a, b); }
  KERNELS_TARGET_AVX2 static Vector sub(Vector a, Vector b) { return _mm256_sub_pd(a, b); }
  KERNELS_TARGET_AVX2 static Vector mul(Vector a, Vector b) { return _mm256_mul_pd(a, b); }
  KERNELS_TARGET_AVX2 static Vector max(Vector a, Vector b) { return _mm256_max_pd(a, b); }

  KERNELS_TARGET_AVX2 static Mask less(Vector a, Vector b) {
    return _mm256_cmp_pd(a, b, _CMP_LT_OQ);
  }
  KERNELS_TARGET_AVX2 static Mask less_equal(Vector a, Vector b) {
    return _mm256_cmp_pd(a, b, _CMP_LE_OQ);
  }
  KERNELS_TARGET_AVX2 static Mask greater(Vector a, Vector b) {
    return _mm256_cmp_pd(a, b, _CMP_GT_OQ);
  }
  KERNELS_TARGET_AVX2 static Mask greater_equal(Vector a, Vector b) {
    return _mm256_cmp_pd(a, b, _CMP_GE_OQ);
  }

  KERNELS_TARGET_AVX2 static Mask all_true() {
    const __m256d z = _mm256_setzero_pd();
    return _mm256_cmp_pd(z, z, _CMP_EQ_OQ);
  }
  KERNELS_TARGET_AVX2 static Mask none_true() { return _mm256_setzero_pd(); }
  KERNELS_TARGET_AVX2 static Mask both(Mask m, Mask n) { return _mm256_and_pd(m, n); }
  KERNELS_TARGET_AVX2 static Mask either(Mask m, Mask n) { return _mm256_or_pd(m, n); }
  KERNELS_TARGET_AVX2 static Mask only(Mask m, Mask n) { return _mm256_andnot_pd(n, m); }
  KERNELS_TARGET_AVX2 static unsigned bits(Mask m) {
    return static_cast<unsigned>(_mm256_movemask_pd(m));
  }

  KERNELS_TARGET_AVX2 static Vector select(Mask m, Vector a, Vector b) {
    return _mm256_blendv_pd(b, a, m);
  }

  // The total in the low lane of an SSE register, so that the additions need no move between
  // them.
  using Total = __m128d;
  KERNELS_TARGET_AVX2 static Total total(double x) { return _mm_set_sd(x); }
  KERNELS_TARGET_AVX2 static double value(Total t) { return _mm_cvtsd_f64(t); }
  KERNELS_TARGET_AVX2 static Total add_in_order(Total t, Vector v) {
    const __m128d low = _mm256_castpd256_pd128(v);
    const __m128d high = _mm256_extractf128_pd(v, 1);
    t = _mm_add_sd(low, t);
    t = _mm_add_sd(_mm_unpackhi_pd(low, low), t);
    t = _mm_add_sd(high, t);
    return _mm_add_sd(_mm_unpackhi_pd(high, high), t);
  }

  KERNELS_TARGET_AVX2 static void transpose(Vector* x) {
    const __m256d t0 = _mm256_unpacklo_pd(x[0], x[1]);  // x0[0] x1[0] x0[2] x1[2]
    const __m256d t1 = _mm256_unpackhi_pd(x[0], x[1]);  // x0[1] x1[1] x0[3] x1[3]
    const __m256d t2 = _mm256_unpacklo_pd(x[2], x[3]);
    const __m256d t3 = _mm256_unpackhi_pd(x[2], x[3]);
    x[0] = _mm256_permute2f128_pd(t0, t2, 0x20);
    x[1] = _mm256_permute2f128_pd(t1, t3, 0x20);
    x[2] = _mm256_permute2f128_pd(t0, t2, 0x31);
    x[3] = _mm256_permute2f128_pd(t1, t3, 0x31);
  }

  // Two rows of columns l and l + 2 in one register, then one unpack a row: fewer shuffles
  // than four loads and transpose().
  KERNELS_TARGET_AVX2 static void load_transposed(const double* const* c, Index r, Vector* x) {
    for (int half = 0; half < 2; ++half) {
      const Index s = r + 2 * half;
      const __m256d even = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(c[0] + s)),
                                                _mm_loadu_pd(c[2] + s), 1);
      const __m256d odd = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(c[1] + s)),
                                               _mm_loadu_pd(c[3] + s), 1);
      x[2 * half] = _mm256_unpacklo_pd(even, odd);
      x[2 * half + 1] = _mm256_unpackhi_pd(even, odd);
    }
  }

  KERNELS_TARGET_AVX2 static Vector gather(const double* const* c, Index r) {
    return _mm256_setr_pd(c[0][r], c[1][r], c[2][r], c[3][r]);
  }

  // p[0], p[4], p[2], p[6].
  KERNELS_TARGET_AVX2 static Vector load_every_other(const double* p) {
    return _mm256_unpacklo_pd(_mm256_loadu_pd(p), _mm256_loadu_pd(p + 4));
  }
};

}  // namespace frame

#endif  // FRAME_VECTOR_AVX2_H
