#include "select/k_lowest.h"

#include "frame/simd.h"

namespace selection {
namespace {

using frame::Index;

void k_lowest_reference(const double* A, Index M, Index N, Index k, double fill, double* values,
                        double* rows) {
  const Index last = k - 1;
  for (Index c = 0; c < N; ++c) {
    const double* column = A + c * M;
    double* v = values + c * k;
    double* r = rows + c * k;
    for (Index s = 0; s < k; ++s) {
      v[s] = fill;
    }
    for (Index row = 0; row < M; ++row) {
      const double a = column[row];
      // Strictly below the k-th value: an equal value, +Inf and NaN never enter.
      if (!(a < v[last])) {
        continue;
      }
      // The first slot that a does not exceed; a < v[last] stops the scan by the last slot.
      Index q = 0;
      while (q < last && a > v[q]) {
        ++q;
      }
      for (Index s = last - 1; s >= q; --s) {
        v[s + 1] = v[s];
        r[s + 1] = r[s];
      }
      v[q] = a;
      r[q] = static_cast<double>(row + 1);
    }
  }
}

// One column's selection on the fast paths: its k slots, of which the first `filled` hold
// values of the column and the others still hold the fill value with row 0.
struct Slots {
  double* v;
  double* r;
  Index k;
  Index filled;
};

// The reference's step for one value, limited to the filled slots. A value that passes the entry
// test lies below the fill value whenever a slot still holds it (that slot or a later one is
// the last), so the reference's scan stops at the first such slot anyway; and shifting a slot
// that holds the fill value and row 0 onto another that holds the same changes nothing. The
// filled slots are ascending and hold no NaN, so the first slot that a does not exceed is also
// found from the top down, moving each slot that a does not exceed as it passes.
inline void offer(Slots& slots, double a, Index row) {
  double* v = slots.v;
  double* r = slots.r;
  const Index last = slots.k - 1;
  if (!(a < v[last])) {
    return;
  }
  Index s = (slots.filled < last ? slots.filled : last) - 1;
  for (; s >= 0 && !(a > v[s]); --s) {
    v[s + 1] = v[s];
    r[s + 1] = r[s];
  }
  v[s + 1] = a;
  r[s + 1] = static_cast<double>(row + 1);
  if (slots.filled < slots.k) {
    ++slots.filled;
  }
}

// The lowest set bit of a nonzero mask.
inline int lowest_bit(unsigned mask) {
#if defined(__GNUC__) || defined(__clang__)
  return __builtin_ctz(mask);
#else
  int bit = 0;
  while ((mask & 1u) == 0) {
    mask >>= 1;
    ++bit;
  }
  return bit;
#endif
}

// The fast form over every column, with Filter marking in a block of rows those that lie below
// a threshold. The last slot never grows during a column's scan (an insertion moves a value no
// larger into it, or puts the value that entered there), so a value that does not lie below
// the last slot at the start of its block does not enter; the marked ones go through offer()
// in row order, as the reference treats them.
template <class Filter>
inline void k_lowest_blocks(const double* A, Index M, Index N, Index k, double fill, double* values,
                            double* rows) {
  constexpr Index kBlock = Filter::kBlock;
  for (Index c = 0; c < N; ++c) {
    const double* column = A + c * M;
    Slots slots{values + c * k, rows + c * k, k, 0};
    for (Index s = 0; s < k; ++s) {
      slots.v[s] = fill;
    }
    Index row = 0;
    for (; row + kBlock <= M; row += kBlock) {
      for (unsigned below = Filter::below(column + row, slots.v[k - 1]); below != 0;
           below &= below - 1) {
        const Index i = row + lowest_bit(below);
        offer(slots, column[i], i);
      }
    }
    for (; row < M; ++row) {
      offer(slots, column[row], row);
    }
  }
}

#if KERNELS_SSE2
struct FilterSse2 {
  static constexpr Index kBlock = 8;
  static unsigned below(const double* a, double threshold) {
    const __m128d t = _mm_set1_pd(threshold);
    const __m128d any = _mm_or_pd(
        _mm_or_pd(_mm_cmplt_pd(_mm_loadu_pd(a), t), _mm_cmplt_pd(_mm_loadu_pd(a + 2), t)),
        _mm_or_pd(_mm_cmplt_pd(_mm_loadu_pd(a + 4), t), _mm_cmplt_pd(_mm_loadu_pd(a + 6), t)));
    if (_mm_movemask_pd(any) == 0) {
      return 0;  // the common case, once the slots are filled
    }
    unsigned mask = 0;
    for (int i = 0; i < 4; ++i) {
      mask |= static_cast<unsigned>(_mm_movemask_pd(_mm_cmplt_pd(_mm_loadu_pd(a + 2 * i), t)))
              << (2 * i);
    }
    return mask;
  }
};
#endif

#if KERNELS_X86
struct FilterAvx2 {
  static constexpr Index kBlock = 16;
  KERNELS_TARGET_AVX2 static unsigned below(const double* a, double threshold) {
    const __m256d t = _mm256_set1_pd(threshold);
    const __m256d b0 = _mm256_cmp_pd(_mm256_loadu_pd(a), t, _CMP_LT_OQ);
    const __m256d b1 = _mm256_cmp_pd(_mm256_loadu_pd(a + 4), t, _CMP_LT_OQ);
    const __m256d b2 = _mm256_cmp_pd(_mm256_loadu_pd(a + 8), t, _CMP_LT_OQ);
    const __m256d b3 = _mm256_cmp_pd(_mm256_loadu_pd(a + 12), t, _CMP_LT_OQ);
    if (_mm256_movemask_pd(_mm256_or_pd(_mm256_or_pd(b0, b1), _mm256_or_pd(b2, b3))) == 0) {
      return 0;  // the common case, once the slots are filled
    }
    return static_cast<unsigned>(_mm256_movemask_pd(b0)) |
           static_cast<unsigned>(_mm256_movemask_pd(b1)) << 4 |
           static_cast<unsigned>(_mm256_movemask_pd(b2)) << 8 |
           static_cast<unsigned>(_mm256_movemask_pd(b3)) << 12;
  }
};

KERNELS_TARGET_AVX2 KERNELS_FLATTEN void k_lowest_avx2(const double* A, Index M, Index N, Index k,
                                                       double fill, double* values, double* rows) {
  k_lowest_blocks<FilterAvx2>(A, M, N, k, fill, values, rows);
}
#endif

#if !KERNELS_SSE2
// Without SSE2 the block is one value: the fast form only moves fewer slots.
struct FilterScalar {
  static constexpr Index kBlock = 1;
  static unsigned below(const double* a, double threshold) { return *a < threshold ? 1u : 0u; }
};
#endif

KERNELS_FLATTEN void k_lowest_baseline(const double* A, Index M, Index N, Index k, double fill,
                                       double* values, double* rows) {
#if KERNELS_SSE2
  k_lowest_blocks<FilterSse2>(A, M, N, k, fill, values, rows);
#else
  k_lowest_blocks<FilterScalar>(A, M, N, k, fill, values, rows);
#endif
}

}  // namespace

void k_lowest(frame::Path path, const double* A, Index M, Index N, Index k, double fill,
              double* values, double* rows) {
  if (k == 0) {
    return;  // 0 x N outputs: no slot to fill or read
  }
  switch (path) {
    case frame::Path::reference:
      k_lowest_reference(A, M, N, k, fill, values, rows);
      return;
    case frame::Path::baseline:
      k_lowest_baseline(A, M, N, k, fill, values, rows);
      return;
    case frame::Path::avx2:
#if KERNELS_X86
      k_lowest_avx2(A, M, N, k, fill, values, rows);
#else
      k_lowest_baseline(A, M, N, k, fill, values, rows);
#endif
      return;
  }
}

}  // namespace selection
