#include "selection/k_lowest.h"

#include "frame/interrupts.h"
#include "frame/vector.h"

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

#define KERNELS_VECTOR_FORMS "selection/k_lowest_forms.h"
#include "frame/vector_paths.h"

}  // namespace

void k_lowest(frame::Path path, const double* A, Index M, Index N, Index k, double fill,
              double* values, double* rows) {
  using Form = void (*)(const double*, Index, Index, Index, double, double*, double*);
  static constexpr frame::Forms<Form> kForms{
      k_lowest_reference,
      baseline::k_lowest_blocks<baseline::Registers>,
      avx2::k_lowest_blocks<avx2::Registers>,
      // avx512: AVX2's form
      avx2::k_lowest_blocks<avx2::Registers>,
  };
  if (k == 0) {
    return;  // 0 x N outputs: no slot to fill or read
  }
  kForms[path](A, M, N, k, fill, values, rows);
}

}  // namespace selection
