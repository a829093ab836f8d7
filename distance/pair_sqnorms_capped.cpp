#include "distance/pair_sqnorms_capped.h"

#include "distance/sqdistance.h"

namespace distance {

void pair_sqnorms_capped(const double* X, frame::Index M, const double* P, frame::Index K,
                         const double* T, double* D) {
  for (frame::Index i = 0; i < K; ++i) {
    D[i] = bounded_pair_sqdistance(X, M, P, i, T[i]);
  }
}

}  // namespace distance
