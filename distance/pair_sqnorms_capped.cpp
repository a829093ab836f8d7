#include "distance/pair_sqnorms_capped.h"

#include "distance/sqdistance.h"

namespace distance {

void pair_sqnorms_capped(frame::Path path, const double* X, frame::Index M, frame::Index N,
                         const double* P, frame::Index K, const double* T, double* D) {
  bounded_pair_sqdistances(path, X, M, N, P, K, T, 0, K, D);
}

}  // namespace distance
