#include "selection/bin_totals.h"

#include <cstdint>
#if defined(__x86_64__) || defined(_M_X64)
#include <emmintrin.h>
#endif

#include "frame/interrupts.h"

namespace selection {
namespace {

void add_into_bins(const double* values, const double* bins, frame::Index n, double* totals) {
  for (frame::Index i = 0; i < n; ++i) {
    double& total = totals[frame::one_based_position(bins[i])];
    total = total + values[i];
  }
}

// The 0-based position trunc(x) - 1 of a bin index x, as an unsigned number that is below the
// bin count B exactly when truncates_into(x, 1, B): so one comparison checks the index. On
// x86-64 the processor's conversion does it, which gives -2^63 for a NaN, an infinity and every
// x beyond the 64-bit range (so their position is 2^63 - 1, beyond every bin count here, as are
// those of x in 2^62..2^63); elsewhere the index is tested first.
#if defined(__x86_64__) || defined(_M_X64)
inline std::uint64_t position_of(double x, frame::Index) {
  return static_cast<std::uint64_t>(_mm_cvttsd_si64(_mm_set_sd(x))) - 1;
}
#else
inline std::uint64_t position_of(double x, frame::Index B) {
  return frame::truncates_into(x, 1, B) ? static_cast<std::uint64_t>(x) - 1 : ~std::uint64_t{0};
}
#endif

// Values 0..n-1 added into their bins, each index checked first; returns the first value whose
// index lies outside 1..B, or n. Four indices are checked with one branch, then their four
// additions made in value order (some of them may fall into one bin); the last few, and a group
// with an index outside, one by one. Groups of eight, and positions converted a block ahead,
// measured slower.
frame::Index add_checked(const double* values, const double* bins, frame::Index n, frame::Index B,
                         double* totals) {
  const auto count = static_cast<std::uint64_t>(B);
  frame::Index i = 0;
  for (; i + 4 <= n; i += 4) {
    const std::uint64_t p0 = position_of(bins[i], B);
    const std::uint64_t p1 = position_of(bins[i + 1], B);
    const std::uint64_t p2 = position_of(bins[i + 2], B);
    const std::uint64_t p3 = position_of(bins[i + 3], B);
    if ((p0 >= count) | (p1 >= count) | (p2 >= count) | (p3 >= count)) {
      break;
    }
    totals[p0] = totals[p0] + values[i];
    totals[p1] = totals[p1] + values[i + 1];
    totals[p2] = totals[p2] + values[i + 2];
    totals[p3] = totals[p3] + values[i + 3];
  }
  for (; i < n; ++i) {
    const std::uint64_t p = position_of(bins[i], B);
    if (p >= count) {
      return i;  // NaN too
    }
    totals[p] = totals[p] + values[i];
  }
  return n;
}

}  // namespace

void bin_totals(const double* values, const double* bins, frame::Index n, double* totals) {
  frame::in_chunks(n, 1, 1, [&](frame::Index first, frame::Index count) {
    add_into_bins(values + first, bins + first, count, totals);
  });
}

frame::Index bin_totals_checked(const double* values, const double* bins, frame::Index n,
                                frame::Index B, double* totals) {
  frame::Index stop = n;
  frame::in_chunks(n, 1, 4, [&](frame::Index first, frame::Index count) {
    if (stop == n) {
      const frame::Index done = add_checked(values + first, bins + first, count, B, totals);
      if (done < count) {
        stop = first + done;
      }
    }
  });
  return stop;
}

}  // namespace selection
