// The vocabulary of frame/vector.h over AVX-512 registers of eight doubles: the AVX-512 path.
// A mask is an opmask register (one bit a lane), so comparisons write it and select() blends
// through it. Every operation carries the path's target (KERNELS_TARGET_AVX512) and is called
// only from code compiled for it (frame/vector_paths.h), on a machine where
// runs(Path::avx512) holds. The fused multiply-add forms AVX-512 has are not used.
#ifndef FRAME_VECTOR_AVX512_H
#define FRAME_VECTOR_AVX512_H

#include <immintrin.h>

#include "frame/dispatch.h"
#include "frame/index.h"

namespace frame {

struct Avx512 {
  using Vector = __m512d;
  using Mask = __mmask8;
  static constexpr int kLanes = 8;

  // Every lane. The maximum, the unpacks, shuffles and extracts go through their zero-masking
  // forms with every lane kept, which compile to the plain instructions: GCC 12's plain
  // intrinsics start from an undefined register, which its warnings take for an uninitialized
  // variable.
  static constexpr __mmask8 kEvery = 0xFF;

  KERNELS_TARGET_AVX512 static Vector load(const double* p) { return _mm512_loadu_pd(p); }
  KERNELS_TARGET_AVX512 static void store(double* p, Vector v) { _mm512_storeu_pd(p, v); }
  KERNELS_TARGET_AVX512 static Vector broadcast(double x) { return _mm512_set1_pd(x); }
  KERNELS_TARGET_AVX512 static Vector zero() { return _mm512_setzero_pd(); }

  KERNELS_TARGET_AVX512 static Vector add(Vector a, Vector b) { return _mm512_add_pd(a, b); }
  KERNELS_TARGET_AVX512 static Vector sub(Vector a, Vector b) { return _mm512_sub_pd(a, b); }
  KERNELS_TARGET_AVX512 static Vector mul(Vector a, Vector b) { return _mm512_mul_pd(a, b); }
  KERNELS_TARGET_AVX512 static Vector max(Vector a, Vector b) {
    return _mm512_maskz_max_pd(kEvery, a, b);
  }

  KERNELS_TARGET_AVX512 static Mask less(Vector a, Vector b) {
    return _mm512_cmp_pd_mask(a, b, _CMP_LT_OQ);
  }
  KERNELS_TARGET_AVX512 static Mask less_equal(Vector a, Vector b) {
    return _mm512_cmp_pd_mask(a, b, _CMP_LE_OQ);
  }
  KERNELS_TARGET_AVX512 static Mask greater(Vector a, Vector b) {
    return _mm512_cmp_pd_mask(a, b, _CMP_GT_OQ);
  }
  KERNELS_TARGET_AVX512 static Mask greater_equal(Vector a, Vector b) {
    return _mm512_cmp_pd_mask(a, b, _CMP_GE_OQ);
  }

  KERNELS_TARGET_AVX512 static Mask all_true() { return static_cast<Mask>(0xFF); }
  KERNELS_TARGET_AVX512 static Mask none_true() { return static_cast<Mask>(0); }
  KERNELS_TARGET_AVX512 static Mask both(Mask m, Mask n) { return static_cast<Mask>(m & n); }
  KERNELS_TARGET_AVX512 static Mask either(Mask m, Mask n) { return static_cast<Mask>(m | n); }
  KERNELS_TARGET_AVX512 static Mask only(Mask m, Mask n) { return static_cast<Mask>(m & ~n); }
  KERNELS_TARGET_AVX512 static unsigned bits(Mask m) { return static_cast<unsigned>(m); }

  KERNELS_TARGET_AVX512 static Vector select(Mask m, Vector a, Vector b) {
    return _mm512_mask_blend_pd(m, b, a);
  }

  // The total in the low lane of an SSE register, so that the additions need no move between
  // them.
  using Total = __m128d;
  KERNELS_TARGET_AVX512 static Total total(double x) { return _mm_set_sd(x); }
  KERNELS_TARGET_AVX512 static double value(Total t) { return _mm_cvtsd_f64(t); }
  KERNELS_TARGET_AVX512 static Total add_in_order(Total t, Vector v) {
    const __m256d halves[2] = {_mm512_maskz_extractf64x4_pd(kEvery, v, 0),
                               _mm512_maskz_extractf64x4_pd(kEvery, v, 1)};
    for (const __m256d half : halves) {
      const __m128d low = _mm256_castpd256_pd128(half);
      const __m128d high = _mm256_extractf128_pd(half, 1);
      t = _mm_add_sd(low, t);
      t = _mm_add_sd(_mm_unpackhi_pd(low, low), t);
      t = _mm_add_sd(high, t);
      t = _mm_add_sd(_mm_unpackhi_pd(high, high), t);
    }
    return t;
  }

  // Pairs of rows interleaved, then the 128-bit lanes of four pairs gathered in two rounds.
  KERNELS_TARGET_AVX512 static void transpose(Vector* x) {
    __m512d t[8];
    for (int k = 0; k < 4; ++k) {
      t[2 * k] = _mm512_maskz_unpacklo_pd(kEvery, x[2 * k],
                                          x[2 * k + 1]);  // rows 0 2 4 6 of x[2k], x[2k+1]
      t[2 * k + 1] = _mm512_maskz_unpackhi_pd(kEvery, x[2 * k], x[2 * k + 1]);  // rows 1 3 5 7
    }
    for (int odd = 0; odd < 2; ++odd) {
      const __m512d u0 =
          _mm512_maskz_shuffle_f64x2(kEvery, t[odd], t[odd + 2], _MM_SHUFFLE(2, 0, 2, 0));
      const __m512d u1 =
          _mm512_maskz_shuffle_f64x2(kEvery, t[odd], t[odd + 2], _MM_SHUFFLE(3, 1, 3, 1));
      const __m512d u2 =
          _mm512_maskz_shuffle_f64x2(kEvery, t[odd + 4], t[odd + 6], _MM_SHUFFLE(2, 0, 2, 0));
      const __m512d u3 =
          _mm512_maskz_shuffle_f64x2(kEvery, t[odd + 4], t[odd + 6], _MM_SHUFFLE(3, 1, 3, 1));
      x[odd] = _mm512_maskz_shuffle_f64x2(kEvery, u0, u2, _MM_SHUFFLE(2, 0, 2, 0));
      x[odd + 4] = _mm512_maskz_shuffle_f64x2(kEvery, u0, u2, _MM_SHUFFLE(3, 1, 3, 1));
      x[odd + 2] = _mm512_maskz_shuffle_f64x2(kEvery, u1, u3, _MM_SHUFFLE(2, 0, 2, 0));
      x[odd + 6] = _mm512_maskz_shuffle_f64x2(kEvery, u1, u3, _MM_SHUFFLE(3, 1, 3, 1));
    }
  }

  KERNELS_TARGET_AVX512 static void load_transposed(const double* const* c, Index r, Vector* x) {
    for (int l = 0; l < kLanes; ++l) {
      x[l] = _mm512_loadu_pd(c[l] + r);
    }
    transpose(x);
  }

  KERNELS_TARGET_AVX512 static Vector gather(const double* const* c, Index r) {
    return _mm512_setr_pd(c[0][r], c[1][r], c[2][r], c[3][r], c[4][r], c[5][r], c[6][r], c[7][r]);
  }

  // p[0], p[8], p[2], p[10], p[4], p[12], p[6], p[14].
  KERNELS_TARGET_AVX512 static Vector load_every_other(const double* p) {
    return _mm512_maskz_unpacklo_pd(kEvery, _mm512_loadu_pd(p), _mm512_loadu_pd(p + 8));
  }
};

}  // namespace frame

#endif  // FRAME_VECTOR_AVX512_H
