// The metric update written out plainly, without BLAS: every product and sum in natural order.
// Its last bits can differ from a BLAS's where sums are rounded; on small integer and dyadic
// data every sum is exact and it must agree to the bit.
#ifndef TESTS_UPDATE_REFERENCE_H
#define TESTS_UPDATE_REFERENCE_H

#include <cstdint>
#include <vector>

namespace update_reference {

struct Outcome {
  std::vector<double> result;  // d x d, symmetrised from the lower triangle
  int updates = 0;             // the steps that changed the metric
};

inline Outcome metric_triplet_update(const std::vector<double>& X, std::size_t d,
                                     const std::vector<double>& triplets,
                                     const std::vector<double>& metric,
                                     const std::vector<double>& perturbation,
                                     const std::vector<double>& visits, std::int32_t t0,
                                     double lambda) {
  std::vector<double> W(metric.begin(), metric.begin() + static_cast<std::ptrdiff_t>(d * d));
  auto lower = [&](std::size_t r, std::size_t c) { return r >= c ? W[r + c * d] : W[c + r * d]; };
  // x' W y with W symmetric from its lower triangle.
  auto form = [&](const double* x, const double* y) {
    double total = 0.0;
    for (std::size_t r = 0; r < d; ++r) {
      double row = 0.0;
      for (std::size_t c = 0; c < d; ++c) {
        row += lower(r, c) * y[c];
      }
      total += x[r] * row;
    }
    return total;
  };
  Outcome outcome;
  std::vector<double> v(d);
  for (std::size_t t = 1; t <= visits.size(); ++t) {
    const double s =
        static_cast<double>(static_cast<std::int64_t>(t0) + static_cast<std::int64_t>(t));
    const double eta = 1.0 / (lambda * s);
    const std::size_t p = static_cast<std::size_t>(visits[t - 1]) - 1;
    const double* x_i = &X[(static_cast<std::size_t>(triplets[3 * p]) - 1) * d];
    const double* x_j = &X[(static_cast<std::size_t>(triplets[3 * p + 1]) - 1) * d];
    const double* x_k = &X[(static_cast<std::size_t>(triplets[3 * p + 2]) - 1) * d];
    for (std::size_t r = 0; r < d; ++r) {
      v[r] = x_j[r] + perturbation[r + p * d];
    }
    const double near =
        ((form(x_i, x_i) + form(v.data(), v.data())) + (-2.0 * form(x_i, v.data()))) + 1.0;
    const double far = (form(x_i, x_i) + form(x_k, x_k)) + (-2.0 * form(x_i, x_k));
    if (!(near >= far)) {
      continue;
    }
    ++outcome.updates;
    for (std::size_t c = 0; c < d; ++c) {
      for (std::size_t r = 0; r < d; ++r) {
        double g = 0.0;
        if (r >= c) {
          const double a_r = x_i[r] - v[r];
          const double a_c = x_i[c] - v[c];
          const double b_r = x_i[r] - x_k[r];
          const double b_c = x_i[c] - x_k[c];
          g = a_r * a_c - b_r * b_c;
        }
        W[r + c * d] = (1.0 - eta) * W[r + c * d] + ((-lambda) * eta) * g;
      }
    }
  }
  outcome.result.resize(d * d);
  for (std::size_t c = 0; c < d; ++c) {
    for (std::size_t r = 0; r < d; ++r) {
      outcome.result[r + c * d] = lower(r, c);
    }
  }
  return outcome;
}

}  // namespace update_reference

#endif  // TESTS_UPDATE_REFERENCE_H
