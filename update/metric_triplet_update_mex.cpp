// metric_triplet_update(X, triplets, W0, perturbation, visits, t0, lambda): one pass of
// stochastic sub-gradient steps over the visited triplets, returning the updated metric.
#include <cstdint>
#include <limits>

#include "frame/dispatch.h"
#include "frame/gateway.h"
#include "frame/index_scan.h"
#include "frame/scratch.h"
#include "update/metric_triplet_update.h"

namespace {

constexpr frame::Kernel kKernel{
    "metric_triplet_update", 7,
    "Exactly seven input arguments required: data matrix, triplet array, initial metric, "
    "perturbation matrix, visit order, step offset, regularisation weight.",
    1};

constexpr frame::Index kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr frame::Index kInt32Max = std::numeric_limits<std::int32_t>::max();

// The step offset as the kernel counts it: truncated toward zero to a 32-bit signed integer,
// with NaN and every value outside that range becoming -2147483648.
std::int32_t step_offset(double value) {
  if (!frame::truncates_into(value, kInt32Min, kInt32Max)) {
    return std::numeric_limits<std::int32_t>::min();
  }
  return static_cast<std::int32_t>(value);
}

// Every step names a triplet column: the visit order holds T numbers in 1..T. Returns the
// highest, which bounds what the triplet array and the perturbation matrix must hold. One pass
// of comparisons finds it too: trunc is monotonic, so trunc of the largest is the largest trunc.
frame::Index highest_visit(const frame::Call& call, const frame::Matrix& visits, frame::Index T) {
  call.require_elements(visits, T);
  const frame::IndexScan scan = frame::scan_indices(frame::fastest_path(), visits.data, T, 1, 0.0,
                                                    frame::truncation_bounds(1, T));
  if (!scan.within) {
    call.require_indices(visits, T, T, frame::IndexForm::one_based);  // rejects the first
  }
  return T > 0 ? frame::one_based_position(scan.largest) + 1 : 0;
}

// What the T > 0 steps need beyond their arrays: a metric of at least 1 x 1, step counts
// within the 32-bit signed range, and dd = d * d values that a BLAS integer counts.
void require_runnable_steps(const frame::Call& call, frame::Index d, frame::Index T,
                            std::int32_t t0, frame::Index dd) {
  if (d < 1) {
    call.reject("noRows",
                "Input 1 (data matrix) has no rows; the metric must be at least 1 x 1 when there "
                "are triplets to visit.");
  }
  if (static_cast<frame::Index>(t0) + T > kInt32Max) {
    call.reject("stepCountOutOfRange",
                "The step count t0 + T = %lld (step offset %d, %lld triplets) exceeds "
                "2147483647.",
                static_cast<long long>(static_cast<frame::Index>(t0) + T), static_cast<int>(t0),
                static_cast<long long>(T));
  }
  if (dd > update::blas_integer_max()) {
    call.reject("blasIntegerLimit",
                "The %lld x %lld metric holds %lld values, more than the %d-bit integers of this "
                "build's BLAS can count.",
                static_cast<long long>(d), static_cast<long long>(d), static_cast<long long>(dd),
                update::blas_integer_bits());
  }
}

// Every index of every visited triplet is a column of the data matrix, 1..n. The visits name
// columns 1..highest of the triplet array: one pass over those in memory order usually shows
// them all valid; only where it does not are the visited ones read in visit order, for the
// first offender a step would meet.
void require_visited_triplets(const frame::Call& call, const frame::Matrix& triplets,
                              const frame::Matrix& visits, frame::Index T, frame::Index highest,
                              frame::Index n) {
  if (highest == 0 || frame::scan_indices(frame::fastest_path(), triplets.data, 3 * highest, 1, 0.0,
                                          frame::truncation_bounds(1, n))
                          .within) {
    return;
  }
  for (frame::Index t = 0; t < T; ++t) {
    const frame::Index first = 3 * frame::one_based_position(visits.data[t]);
    for (frame::Index e = first; e < first + 3; ++e) {
      if (!frame::truncates_into(triplets.data[e], 1, n)) {
        call.reject_index(triplets, e, n);
      }
    }
  }
}

// The BLAS loaded in this process takes integers of this build's width.
void require_matching_blas(const frame::Call& call) {
  if (!update::blas_integer_width_matches()) {
    call.reject("blasIntegerWidth",
                "The BLAS loaded in this process does not take the %d-bit integers this build "
                "passes; build with KERNELS_BLAS_INT64=%s for this host.",
                update::blas_integer_bits(), update::blas_integer_bits() == 64 ? "OFF" : "ON");
  }
}

void body(frame::Call& call) {
  const frame::Matrix X = call.doubles(1, "data matrix");
  const frame::Matrix triplets = call.doubles(2, "triplet array");
  const frame::Matrix metric = call.doubles(3, "initial metric");
  const frame::Matrix perturbation = call.doubles(4, "perturbation matrix");
  const frame::Matrix visits = call.doubles(5, "visit order");
  const frame::Index d = X.rows;
  const frame::Index T = triplets.cols;
  call.warn_if_triplets_in_rows(triplets);
  const frame::Index highest = highest_visit(call, visits, T);
  call.require_elements(triplets, call.product(3, highest, "triplet array"));
  const std::int32_t t0 = step_offset(call.scalar(6, "step offset"));
  const double lambda = call.scalar(7, "regularisation weight");
  const frame::Index dd = call.product(d, d, "metric");
  if (T > 0) {
    require_runnable_steps(call, d, T, t0, dd);
  }
  call.require_elements(metric, dd);
  require_visited_triplets(call, triplets, visits, T, highest, X.cols);
  call.require_elements(perturbation, call.product(d, highest, "perturbation matrix"));
  if (T > 0) {
    require_matching_blas(call);
  }

  double* result = call.create_output(0, d, d);
  // The output holds d * d doubles, at most kMaxElements (2^59), so workspace_size(d), about
  // twice that, fits in 64 bits; Scratch refuses a count beyond what the build addresses.
  const frame::Scratch work(update::workspace_size(d));
  const update::Pass pass{X.data,      d,  triplets.data, T, metric.data, perturbation.data,
                          visits.data, t0, lambda};
  update::metric_triplet_update(pass, work.data(), result);
}

}  // namespace

KERNELS_GATEWAY(kKernel, body)
