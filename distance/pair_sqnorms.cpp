#include "distance/pair_sqnorms.h"

#include "distance/sqdistance.h"
#include "frame/interrupts.h"
#include "frame/simd.h"
#include "frame/vector.h"

namespace distance {

using frame::Index;

namespace {

Index pair_sqnorms_none(const double*, Index, const double*, Index, double*, bool) { return 0; }

#define KERNELS_VECTOR_FORMS "distance/pair_sqnorms_forms.h"
#include "frame/vector_paths.h"

}  // namespace

void pair_sqnorms(frame::Path path, const double* X, Index M, Index N, const double* P, Index K,
                  double* D) {
  // The pairs a fast form takes, from the first on; the plain loop takes the rest (all of them
  // on the reference path).
  using Form = Index (*)(const double*, Index, const double*, Index, double*, bool);
  static constexpr frame::Forms<Form> kForms{
      pair_sqnorms_none,
      baseline::pair_sqnorms_wide<baseline::Registers>,
      avx2::pair_sqnorms_wide<avx2::Registers>,
      // avx512: AVX2's form. It keeps four lane sums a pair in registers of at most four; a form
      // of eight pairs in the lanes, their rows transposed, ran at 0.70 to 1.17 times its speed.
      avx2::pair_sqnorms_wide<avx2::Registers>,
  };
  const bool prefetch = frame::prefetch_pays(M, N);
  frame::in_chunks(K, frame::row_cost(M), 16, [&](Index first, Index count) {
    const double* const chunk = P + 2 * first;
    const Index done = kForms[path](X, M, chunk, count, D + first, prefetch);
    for (Index i = done; i < count; ++i) {
      const Index ca = frame::one_based_position(chunk[2 * i]);
      const Index cb = frame::one_based_position(chunk[2 * i + 1]);
      D[first + i] = column_sqdistance(X + ca * M, X + cb * M, M);
    }
  });
}

}  // namespace distance
