#include "distance/pair_sqnorms.h"

#include "distance/sqdistance.h"

namespace distance {

void pair_sqnorms(const double* X, frame::Index M, const double* P, frame::Index K, double* D) {
  for (frame::Index i = 0; i < K; ++i) {
    const frame::Index ca = frame::one_based_position(P[2 * i]);
    const frame::Index cb = frame::one_based_position(P[2 * i + 1]);
    D[i] = column_sqdistance(X + ca * M, X + cb * M, M);
  }
}

}  // namespace distance
