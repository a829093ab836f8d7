#include "update/metric_triplet_update.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "frame/interrupts.h"
#include "update/blas.h"

namespace update {
namespace {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "blas_integer_width_matches reads the first half of an integer as its low half");

// Every BLAS argument is passed by address, constants included.
const char kLower = 'L';
const std::size_t kSelectorLength = 1;
const double kOne = 1.0;
const double kZero = 0.0;
const double kMinusOne = -1.0;
const BlasInt kUnit = 1;

}  // namespace

int blas_integer_bits() { return static_cast<int>(8 * sizeof(BlasInt)); }

frame::Index blas_integer_max() { return std::numeric_limits<BlasInt>::max(); }

bool blas_integer_width_matches() {
  const double one = 1.0;
#if KERNELS_BLAS_INT64
  // First 32 bits 1, as 64 bits -4294967295: a 32-bit BLAS returns 1.0, a 64-bit BLAS 0.0.
  const BlasInt count = -4294967295LL;
  const BlasInt increment = 1;
  return ddot_(&count, &one, &increment, &one, &increment) == 0.0;
#else
  // Two 32-bit halves {1, -1}: read as 64 bits they give -4294967295, so a 64-bit BLAS returns
  // 0.0; a 32-bit BLAS reads 1 and returns 1.0. The increment reads 1 at either width.
  const BlasInt count[2] = {1, -1};
  const BlasInt increment[2] = {1, 0};
  return ddot_(count, &one, increment, &one, increment) == 1.0;
#endif
}

namespace {

// W and G each start on a 64-byte boundary: with OpenBLAS a whole pass took 1.4 (d = 10) to 1.7
// (d = 50) times as long on a workspace that did not, and a heap block is only known to be
// aligned to 16 bytes.
constexpr frame::Index kLine = 8;  // doubles in 64 bytes

frame::Index whole_lines(frame::Index count) { return (count + kLine - 1) / kLine * kLine; }

}  // namespace

frame::Index workspace_size(frame::Index d) { return 2 * d * (d + 2) + 2 * kLine; }

void metric_triplet_update(const Pass& pass, double* work, double* result) {
  const frame::Index d = pass.d;
  const frame::Index dd = d * d;
  const auto address = reinterpret_cast<std::uintptr_t>(work);
  const auto skip = static_cast<frame::Index>((64 - address % 64) % 64 / sizeof(double));
  double* const W = work + skip;
  double* const G = W + whole_lines(dd);
  double* const v = G + dd;
  double* const y_i = v + d;
  double* const y_v = y_i + d;
  double* const y_k = y_v + d;
  std::copy(pass.metric, pass.metric + dd, W);

  const BlasInt n = static_cast<BlasInt>(d);
  const BlasInt elements = static_cast<BlasInt>(dd);
  frame::Pacer pacer;  // a step: three products with W, at most eight passes over d x d values
  for (frame::Index t = 1; t <= pass.steps; ++t) {
    pacer.spend(8 * dd + 8 * d);
    // Rate of this step: s = t0 + t, within the 32-bit range by the caller's check.
    const double s = static_cast<double>(static_cast<std::int64_t>(pass.step_offset) + t);
    const double eta = 1.0 / (pass.lambda * s);
    const double sigma = 1.0 - eta;
    const double gamma = (-pass.lambda) * eta;

    const frame::Index p = frame::one_based_position(pass.visits[t - 1]);
    const double* const triplet = pass.triplets + 3 * p;
    const double* const x_i = pass.X + frame::one_based_position(triplet[0]) * d;
    const double* const x_j = pass.X + frame::one_based_position(triplet[1]) * d;
    const double* const x_k = pass.X + frame::one_based_position(triplet[2]) * d;
    const double* const shift = pass.perturbation + p * d;
    for (frame::Index r = 0; r < d; ++r) {
      v[r] = x_j[r] + shift[r];
    }

    dsymv_(&kLower, &n, &kOne, W, &n, x_i, &kUnit, &kZero, y_i, &kUnit, kSelectorLength);
    dsymv_(&kLower, &n, &kOne, W, &n, v, &kUnit, &kZero, y_v, &kUnit, kSelectorLength);
    dsymv_(&kLower, &n, &kOne, W, &n, x_k, &kUnit, &kZero, y_k, &kUnit, kSelectorLength);
    const double a_ii = ddot_(&n, y_i, &kUnit, x_i, &kUnit);
    const double a_vv = ddot_(&n, y_v, &kUnit, v, &kUnit);
    const double a_kk = ddot_(&n, y_k, &kUnit, x_k, &kUnit);
    const double a_iv = ddot_(&n, y_i, &kUnit, v, &kUnit);
    const double a_ik = ddot_(&n, y_i, &kUnit, x_k, &kUnit);

    // Near side: squared distance to the shifted near point plus the margin; far side: squared
    // distance to the far point.
    const double near = ((a_ii + a_vv) + (-2.0 * a_iv)) + 1.0;
    const double far = (a_ii + a_kk) + (-2.0 * a_ik);
    if (!(near >= far)) {
      continue;  // satisfied, or NaN on either side: the metric stays as it is
    }

    // G = (x_i - v)(x_i - v)' - (x_i - x_k)(x_i - x_k)', lower triangle.
    std::fill(G, G + dd, 0.0);
    dsyr_(&kLower, &n, &kOne, v, &kUnit, G, &n, kSelectorLength);
    dsyr_(&kLower, &n, &kMinusOne, x_k, &kUnit, G, &n, kSelectorLength);
    dsyr2_(&kLower, &n, &kMinusOne, x_i, &kUnit, v, &kUnit, G, &n, kSelectorLength);
    dsyr2_(&kLower, &n, &kOne, x_i, &kUnit, x_k, &kUnit, G, &n, kSelectorLength);
    // W = sigma W + gamma G over all d * d elements.
    dscal_(&elements, &sigma, W, &kUnit);
    daxpy_(&elements, &gamma, G, &kUnit, W, &kUnit);
  }

  for (frame::Index c = 0; c < d; ++c) {
    for (frame::Index r = 0; r < d; ++r) {
      result[r + c * d] = r >= c ? W[r + c * d] : W[c + r * d];
    }
  }
}

}  // namespace update
