#include "assembly/link_scaled_sqnorms.h"

#include "frame/interrupts.h"
#include "frame/simd.h"
#include "frame/vector.h"

namespace assembly {

using frame::Index;

namespace {

// The plain loop over pairs first..K-1.
void scaled_sqnorms_plain(const double* X, Index M, const double* I, const double* J, Index first,
                          Index K, const double* weights, double* s, double* scratch) {
  double* const d = scratch;
  for (Index p = first; p < K; ++p) {
    const Index f = frame::shifted_position(I[p]);
    const Index g = frame::shifted_position(J[p]);
    double sum = 0.0;
    if (M >= 1) {
      const double* const first_column = X + f * M;
      const double* const second_column = X + g * M;
      for (Index r = 0; r < M; ++r) {
        d[r] = first_column[r] - second_column[r];
      }
      const double v = weights[frame::one_based_position(I[p])];
      for (Index r = 0; r < M; ++r) {
        sum = sum + ((v * d[r]) * d[r]);
      }
    }
    s[p] = sum;
  }
}

Index scaled_sqnorms_none(const double*, Index, const double*, const double*, Index, const double*,
                          double*, bool) {
  return 0;
}

#define KERNELS_VECTOR_FORMS "assembly/link_scaled_sqnorms_forms.h"
#include "frame/vector_paths.h"

}  // namespace

void link_scaled_sqnorms(frame::Path path, const double* X, Index M, Index N, const double* I,
                         const double* J, Index K, const double* weights, double* s,
                         double* scratch) {
  // The pairs a fast form takes, from the first on; the plain loop takes the rest (all of them
  // on the reference path).
  using Form = Index (*)(const double*, Index, const double*, const double*, Index, const double*,
                         double*, bool);
  static constexpr frame::Forms<Form> kForms{
      scaled_sqnorms_none,
      baseline::scaled_sqnorms_wide<baseline::Registers>,
      avx2::scaled_sqnorms_wide<avx2::Registers>,
      // avx512: AVX2's form
      avx2::scaled_sqnorms_wide<avx2::Registers>,
  };
  const bool prefetch = frame::prefetch_pays(M, N);
  frame::in_chunks(K, frame::row_cost(M), 16, [&](Index first, Index count) {
    // Without rows every sum is +0.0 and the weights are not read: the plain loop does that.
    const Index done =
        M >= 1 ? kForms[path](X, M, I + first, J + first, count, weights, s + first, prefetch) : 0;
    scaled_sqnorms_plain(X, M, I, J, first + done, first + count, weights, s, scratch);
  });
}

}  // namespace assembly
