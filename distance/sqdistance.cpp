#include "distance/sqdistance.h"

namespace distance {

double column_sqdistance(const double* a, const double* b, frame::Index M) {
  double s0 = 0.0;
  double s1 = 0.0;
  double s2 = 0.0;
  double s3 = 0.0;
  frame::Index r = 0;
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
    s2 = s2 + e * e;
  }
  return (s0 + s1) + (s2 + s3);
}

double bounded_sqdistance(const double* a, const double* b, frame::Index M, double bound) {
  double s = 0.0;
  frame::Index k = 0;
  for (; k < M - 3; k += 4) {
    const double e0 = a[k] - b[k];
    const double e1 = a[k + 1] - b[k + 1];
    const double e2 = a[k + 2] - b[k + 2];
    const double e3 = a[k + 3] - b[k + 3];
    const double g = ((e0 * e0 + e1 * e1) + e2 * e2) + e3 * e3;
    s = s + g;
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

}  // namespace distance
