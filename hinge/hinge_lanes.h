// The smoothed hinge rule over many margins at once, without a branch on the region: the
// loss term, weight and slope of several margins are formed side by side, each by exactly the
// operations of smoothed_hinge.h, and a flat margin gets the term +0.0. Adding +0.0 changes no
// loss total, since a total is never -0.0 (it starts at +0.0 and every term is positive), so
// the totals are added one margin after the other in visiting order, as term + total, and come
// out as the same bits as the plain loop's. Weights and slopes are added only where the margin
// is not flat: elsewhere the old value is kept by a select.
#ifndef HINGE_HINGE_LANES_H
#define HINGE_HINGE_LANES_H

#include "frame/dispatch.h"
#include "frame/index.h"
#include "frame/simd.h"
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

#if KERNELS_SSE2
template <bool kWeights, bool kSlopes>
double add_terms_sse2(const double* margins, frame::Index count, double total, double* weights,
                      double* slopes) {
  const __m128d zero = _mm_setzero_pd();
  const __m128d one = _mm_set1_pd(1.0);
  const __m128d half = _mm_set1_pd(0.5);
  const __m128d minus_one = _mm_set1_pd(-1.0);
  __m128d sum = _mm_set_sd(total);
  frame::Index i = 0;
  for (; i + 2 <= count; i += 2) {
    const __m128d m = _mm_loadu_pd(margins + i);
    const __m128d linear = _mm_cmple_pd(m, zero);
    const __m128d quadratic = _mm_andnot_pd(linear, _mm_cmplt_pd(m, one));  // 0 < m < 1
    const __m128d u = _mm_sub_pd(one, m);
    const __m128d term = _mm_or_pd(_mm_and_pd(linear, _mm_sub_pd(half, m)),
                                   _mm_and_pd(quadratic, _mm_mul_pd(u, _mm_mul_pd(u, half))));
    sum = _mm_add_sd(term, sum);
    sum = _mm_add_sd(_mm_unpackhi_pd(term, term), sum);
    const __m128d written = _mm_or_pd(linear, quadratic);
    if (kWeights) {
      const __m128d w = _mm_or_pd(_mm_and_pd(linear, one), _mm_and_pd(quadratic, u));
      const __m128d old = _mm_loadu_pd(weights + i);
      const __m128d added = _mm_add_pd(old, w);
      _mm_storeu_pd(weights + i,
                    _mm_or_pd(_mm_and_pd(written, added), _mm_andnot_pd(written, old)));
    }
    if (kSlopes) {
      const __m128d s =
          _mm_or_pd(_mm_and_pd(linear, minus_one), _mm_and_pd(quadratic, _mm_sub_pd(m, one)));
      const __m128d old = _mm_loadu_pd(slopes + i);
      const __m128d added = _mm_add_pd(old, s);
      _mm_storeu_pd(slopes + i, _mm_or_pd(_mm_and_pd(written, added), _mm_andnot_pd(written, old)));
    }
  }
  return add_terms_plain<kWeights, kSlopes>(margins + i, count - i, _mm_cvtsd_f64(sum),
                                            kWeights ? weights + i : weights,
                                            kSlopes ? slopes + i : slopes);
}
#endif

#if KERNELS_X86
template <bool kWeights, bool kSlopes>
KERNELS_TARGET_AVX2 double add_terms_avx2(const double* margins, frame::Index count, double total,
                                          double* weights, double* slopes) {
  const __m256d zero = _mm256_setzero_pd();
  const __m256d one = _mm256_set1_pd(1.0);
  const __m256d half = _mm256_set1_pd(0.5);
  const __m256d minus_one = _mm256_set1_pd(-1.0);
  __m128d sum = _mm_set_sd(total);
  frame::Index i = 0;
  for (; i + 4 <= count; i += 4) {
    const __m256d m = _mm256_loadu_pd(margins + i);
    const __m256d linear = _mm256_cmp_pd(m, zero, _CMP_LE_OQ);
    const __m256d quadratic = _mm256_andnot_pd(linear, _mm256_cmp_pd(m, one, _CMP_LT_OQ));
    const __m256d u = _mm256_sub_pd(one, m);
    const __m256d term =
        _mm256_or_pd(_mm256_and_pd(linear, _mm256_sub_pd(half, m)),
                     _mm256_and_pd(quadratic, _mm256_mul_pd(u, _mm256_mul_pd(u, half))));
    const __m128d low = _mm256_castpd256_pd128(term);
    const __m128d high = _mm256_extractf128_pd(term, 1);
    sum = _mm_add_sd(low, sum);
    sum = _mm_add_sd(_mm_unpackhi_pd(low, low), sum);
    sum = _mm_add_sd(high, sum);
    sum = _mm_add_sd(_mm_unpackhi_pd(high, high), sum);
    const __m256d written = _mm256_or_pd(linear, quadratic);
    if (kWeights) {
      const __m256d w = _mm256_or_pd(_mm256_and_pd(linear, one), _mm256_and_pd(quadratic, u));
      const __m256d old = _mm256_loadu_pd(weights + i);
      _mm256_storeu_pd(weights + i, _mm256_blendv_pd(old, _mm256_add_pd(old, w), written));
    }
    if (kSlopes) {
      const __m256d s = _mm256_or_pd(_mm256_and_pd(linear, minus_one),
                                     _mm256_and_pd(quadratic, _mm256_sub_pd(m, one)));
      const __m256d old = _mm256_loadu_pd(slopes + i);
      _mm256_storeu_pd(slopes + i, _mm256_blendv_pd(old, _mm256_add_pd(old, s), written));
    }
  }
  return add_terms_plain<kWeights, kSlopes>(margins + i, count - i, _mm_cvtsd_f64(sum),
                                            kWeights ? weights + i : weights,
                                            kSlopes ? slopes + i : slopes);
}
#endif

}  // namespace detail

// total with the loss terms of margins[0..count) added in ascending order, and, when kWeights
// and kSlopes ask for them, the weight and slope of every margin outside the flat region added
// to weights[i] and slopes[i] (not read or written otherwise).
template <bool kWeights, bool kSlopes>
double add_loss_terms(frame::Path path, const double* margins, frame::Index count, double total,
                      double* weights, double* slopes) {
  switch (path) {
    case frame::Path::reference:
      break;
    case frame::Path::baseline:
#if KERNELS_SSE2
      return detail::add_terms_sse2<kWeights, kSlopes>(margins, count, total, weights, slopes);
#else
      break;
#endif
    case frame::Path::avx2:
#if KERNELS_X86
      return detail::add_terms_avx2<kWeights, kSlopes>(margins, count, total, weights, slopes);
#else
      break;
#endif
  }
  return detail::add_terms_plain<kWeights, kSlopes>(margins, count, total, weights, slopes);
}

}  // namespace hinge

#endif  // HINGE_HINGE_LANES_H
