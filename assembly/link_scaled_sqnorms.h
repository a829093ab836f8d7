// Core of link_scaled_sqnorms: the squared distance of every indexed column pair, each term
// scaled by the point weight of the pair's first index.
#ifndef ASSEMBLY_LINK_SCALED_SQNORMS_H
#define ASSEMBLY_LINK_SCALED_SQNORMS_H

#include "frame/index.h"
#include "frame/path.h"

namespace assembly {

// X is M x N column-major. I and J hold K 1-based column indices of X each, pair p being
// (I[p], J[p]); each index is known to give a column trunc(x - 1.0) in 0..N-1, and when M is
// positive every I[p] is also known to give a point weight position trunc(x) - 1 inside
// `weights`. Scratch holds M doubles.
//
// Assigns s[p] the single running sum, from +0.0 in ascending row order, of
// (v * d[r]) * d[r], where d is the first column minus the second and v the weight of I[p]:
// the weight scales every term before it is added.
//
// Path::reference is that plain loop, its difference vector in scratch. The other paths keep
// several pairs in flight, one per lane of a vector, each pair's sum still one running sum in
// ascending row order (only the differences and products go side by side), and fetch the
// columns of later pairs ahead when the data matrix is larger than the caches (N, the column
// count of X, serves that choice only); they leave scratch unused. Every path gives the same
// bits.
void link_scaled_sqnorms(frame::Path path, const double* X, frame::Index M, frame::Index N,
                         const double* I, const double* J, frame::Index K, const double* weights,
                         double* s, double* scratch);

}  // namespace assembly

#endif  // ASSEMBLY_LINK_SCALED_SQNORMS_H
