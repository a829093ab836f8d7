/*
 * Sums squared column differences in two fixed orders: four lane sums, or one running sum that can
 * stop early. For batches of bounded pairs, bounded_pair_sqdistances picks a form from a table
 * indexed by path. The reference form handles one pair at a time through the scalar routine, and
 * the vector forms must reproduce its bits, so a change to the order of additions has to be made
 * in both.
 */
#include "distance/sqdistance.h"

#include "frame/simd.h"
#include "frame/vector.h"

namespace distance {

using frame::Index;

namespace {

// How many rows of the columns of later pairs the bounded forms fetch ahead: most sums stop
// within the first groups.
constexpr Index kBoundedPrefetchRows = 16;

void bounded_pairs_reference(const double* X, Index M, const double* P, Index /*K*/,
                             const double* T, Index first, Index count, double* D,
                             bool /*prefetch*/) {
  for (Index j = 0; j < count; ++j) {
    D[j] = bounded_pair_sqdistance(X, M, P, first + j, T[first + j]);
  }
}

#define KERNELS_VECTOR_FORMS "distance/sqdistance_forms.h"
#include "frame/vector_paths.h"

}  // namespace

double column_sqdistance(const double* a, const double* b, Index M) {
  double s0 = 0.0;
  double s1 = 0.0;
  double s2 = 0.0;
  double s3 = 0.0;
  Index r = 0;
  for (; r + 4 <= M; r += 4) {
    const double e0 = a[r] - b[r];
    const double e1 = a[r + 1] - b[r + 1];
    const double e2 = a[r + 2] - b[r + 2];
    const double e3 = a[r + 3] - b[r + 3];
    s0 = s0 + e0 * e0;
    s1 = s1 + e1 * e1;
    s2 = s2 + e2 * e2;
    s3 = s3 + e3 * e3;
  }
  for (; r < M; ++r) {
    const double e = a[r] - b[r];
    // With M = 6, rows 0 to 3 fill the four lanes and rows 4 and 5 both join s2.
    s2 = s2 + e * e;
  }
  return (s0 + s1) + (s2 + s3);
}

double bounded_sqdistance(const double* a, const double* b, Index M, double bound) {
  double s = 0.0;
  Index k = 0;
  for (; k < M - 3; k += 4) {
    const double e0 = a[k] - b[k];
    const double e1 = a[k + 1] - b[k + 1];
    const double e2 = a[k + 2] - b[k + 2];
    const double e3 = a[k + 3] - b[k + 3];
    // The group is summed before it joins s; adding the squares to s one by one could round
    // differently from the vector forms.
    const double g = ((e0 * e0 + e1 * e1) + e2 * e2) + e3 * e3;
    s = s + g;
    // A NaN sum or bound compares false, so the loop then runs on. With bound 5 and group sums 4
    // and 3, the result is 7.
    if (s > bound) {
      return s;
    }
  }
  for (; k < M; ++k) {
    const double e = a[k] - b[k];
    s = s + e * e;
  }
  return s;
}

void bounded_pair_sqdistances(frame::Path path, const double* X, Index M, Index N, const double* P,
                              Index K, const double* T, Index first, Index count, double* D) {
  using Form = void (*)(const double*, Index, const double*, Index, const double*, Index, Index,
                        double*, bool);
  static constexpr frame::Forms<Form> kForms{
      bounded_pairs_reference,
      baseline::bounded_pairs<baseline::Registers>,
      avx2::bounded_pairs<avx2::Registers>,
      // avx512: AVX2's form (the form keeps its row groups of four in registers of at most four)
      avx2::bounded_pairs<avx2::Registers>,
  };
  if (count > 0) {
    kForms[path](X, M, P, K, T, first, count, D, frame::prefetch_pays(M, N));
  }
}

}  // namespace distance
