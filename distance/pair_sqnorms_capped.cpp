#include "distance/pair_sqnorms_capped.h"

#include "distance/sqdistance.h"

namespace distance {

void pair_sqnorms_capped(const double* X, frame::Index M, const double* P, frame::Index K,
                         const double* T, double* D) {
  for (frame::Index i = 0; i < K; ++i) {
    const double bound = T[i] + 1.0;
    const frame::Index ca = frame::one_based_position(P[2 * i]);
    const frame::Index cb = frame::one_based_position(P[2 * i + 1]);
    D[i] = bounded_sqdistance(X + ca * M, X + cb * M, M, bound);
  }
}

}  // namespace distance
