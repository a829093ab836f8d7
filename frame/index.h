// Index conversions shared by the kernels' core operations and gateways. No host types: the
// cores include this too.
//
// Sizes, counts and element offsets are held in 64 bits (Index), so that no product of a row
// count and a column position can overflow for any array a host can hold.
#ifndef FRAME_INDEX_H
#define FRAME_INDEX_H

#include <cstddef>
#include <cstdint>
#include <limits>

namespace frame {

using Index = std::int64_t;

// The most doubles one array may hold here: as many as one object can span (PTRDIFF_MAX bytes),
// and at most 2^59 (2^62 bytes, more than any 64-bit host can address): 2^59 in a 64-bit
// build, 2^28 - 1 in a 32-bit one. A count above it is rejected before anything is allocated or
// converted further.
constexpr Index kMaxElements =
    std::numeric_limits<std::ptrdiff_t>::max() / Index{sizeof(double)} < (Index{1} << 59)
        ? std::numeric_limits<std::ptrdiff_t>::max() / Index{sizeof(double)}
        : Index{1} << 59;

// The largest size, or product of sizes, that a gateway accepts (Call::product): any Index in a
// 64-bit build, where every output and scratch block is held to kMaxElements where it is
// created; kMaxElements in a 32-bit build, so that every size that passes converts to a pointer
// offset, a size_t and the host's 32-bit mwSize unchanged.
constexpr Index kMaxSize =
    sizeof(void*) >= sizeof(Index) ? std::numeric_limits<Index>::max() : kMaxElements;

// True when y is finite and its truncation toward zero lies in lo..hi. Only then may y be
// converted to an integer: a NaN, infinite or huge double has no integer value.
inline bool truncates_into(double y, Index lo, Index hi) {
  // 2^62 bounds every value that can matter here and keeps the conversion below defined.
  constexpr double kLimit = 4611686018427387904.0;
  if (!(y > -kLimit && y < kLimit)) {
    return false;  // NaN, infinite or far outside any range
  }
  const Index t = static_cast<Index>(y);
  return t >= lo && t <= hi;
}

// The 0-based position of a 1-based index x: trunc(x) - 1, so that 3.0 and 3.9 both give 2.
// The caller has checked that truncates_into(x, 1, count).
inline Index one_based_position(double x) { return static_cast<Index>(x) - 1; }

// The 0-based position formed in double first: trunc(x - 1.0). It equals one_based_position(x)
// for every x of 1 or more and gives 0 for x strictly between 0 and 1. The caller has checked
// that truncates_into(x - 1.0, 0, count - 1).
inline Index shifted_position(double x) { return static_cast<Index>(x - 1.0); }

}  // namespace frame

#endif  // FRAME_INDEX_H
