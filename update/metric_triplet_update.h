// Core of metric_triplet_update: one pass of stochastic sub-gradient steps over index triplets
// on a working copy of a symmetric metric, through BLAS.
#ifndef UPDATE_METRIC_TRIPLET_UPDATE_H
#define UPDATE_METRIC_TRIPLET_UPDATE_H

#include <cstdint>

#include "frame/index.h"

namespace update {

// The width in bits of the integers this build passes to BLAS: 32 or 64.
int blas_integer_bits();

// The largest count or dimension a BLAS integer of this build carries.
frame::Index blas_integer_max();

// True when the BLAS this process has loaded reads integers of this build's width. One ddot_
// call with an element count whose first 32 bits in memory read 1 and whose 64 bits read a
// negative number: a BLAS of 32-bit integers returns the product of one pair of elements, a
// BLAS of 64-bit integers returns 0.0 for a count below one. Neither reads past the single
// element or past the storage of the count, whatever its width.
bool blas_integer_width_matches();

// The doubles of working storage one pass over a d x d metric needs: the working metric W and
// the triplet gradient G (d x d each, each placed on a 64-byte boundary within it) and four
// vectors of d (v, y_i, y_v, y_k).
frame::Index workspace_size(frame::Index d);

// The inputs of one pass. Everything has been validated by the caller: d >= 1 when steps > 0,
// d * d within blas_integer_max(), every visit in 1..steps, every visited triplet's indices
// in 1..(columns of X), step_offset + steps within the 32-bit signed range, and every array
// holding what the visited triplets read.
struct Pass {
  const double* X;             // d x n data matrix, column-major
  frame::Index d;              // rows of X: order of the metric
  const double* triplets;      // index triplets (anchor, near, far), 1-based, at a stride of 3
  frame::Index steps;          // T: number of steps, one per visit
  const double* metric;        // initial metric, d x d; only its lower triangle matters
  const double* perturbation;  // leading dimension d, column p for triplet p
  const double* visits;        // T values: the 1-based triplet number of each step
  std::int32_t step_offset;    // t0: step t has step count s = t0 + t
  double lambda;               // regularisation weight
};

// Runs the pass with `work` (workspace_size(d) zero-filled doubles) as working storage and
// assigns every element of the d x d `result` from the final metric's lower triangle, so that
// it is exactly symmetric.
void metric_triplet_update(const Pass& pass, double* work, double* result);

}  // namespace update

#endif  // UPDATE_METRIC_TRIPLET_UPDATE_H
