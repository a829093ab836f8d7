#include "assembly/link_scaled_sqnorms.h"

namespace assembly {

void link_scaled_sqnorms(const double* X, frame::Index M, const double* I, const double* J,
                         frame::Index K, const double* weights, double* s, double* scratch) {
  double* const d = scratch;
  for (frame::Index p = 0; p < K; ++p) {
    const frame::Index f = frame::shifted_position(I[p]);
    const frame::Index g = frame::shifted_position(J[p]);
    double sum = 0.0;
    if (M >= 1) {
      const double* const first = X + f * M;
      const double* const second = X + g * M;
      for (frame::Index r = 0; r < M; ++r) {
        d[r] = first[r] - second[r];
      }
      const double v = weights[frame::one_based_position(I[p])];
      for (frame::Index r = 0; r < M; ++r) {
        sum = sum + ((v * d[r]) * d[r]);
      }
    }
    s[p] = sum;
  }
}

}  // namespace assembly
