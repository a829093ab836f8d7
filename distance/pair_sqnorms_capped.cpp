/*
 * Splits the K pairs into chunks and has bounded_pair_sqdistances fill each one; P and T go in
 * whole, while D is advanced to the chunk's start.
 */
#include "distance/pair_sqnorms_capped.h"

#include "distance/sqdistance.h"
#include "frame/interrupts.h"

namespace distance {

void pair_sqnorms_capped(frame::Path path, const double* X, frame::Index M, frame::Index N,
                         const double* P, frame::Index K, const double* T, double* D) {
  frame::in_chunks(K, frame::row_cost(M), 16, [&](frame::Index first, frame::Index count) {
    bounded_pair_sqdistances(path, X, M, N, P, K, T, first, count, D + first);
  });
}

}  // namespace distance
