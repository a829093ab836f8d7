// The size limit of the selection kernels' outputs, checked by their gateways.
//
// An output whose element count the caller chooses (a selection size, a bin count) or that
// follows a column count is checked before it is created, so that its size in bytes fits in a
// signed 64-bit size on every host: a larger request is rejected with a clear error instead of
// reaching the host's allocator as a size that wraps around.
#ifndef SELECT_OUTPUT_SIZE_H
#define SELECT_OUTPUT_SIZE_H

#include "frame/gateway.h"

namespace selection {

// The most doubles one output may hold: 2^59, that is 2^62 bytes.
constexpr frame::Index kMaxOutputValues =
    (frame::Index{1} << 62) / static_cast<frame::Index>(sizeof(double));

// Rejects a rows x cols output of more than kMaxOutputValues values.
inline void require_output_size(const frame::Call& call, frame::Index rows, frame::Index cols,
                                const char* what) {
  if (call.product(rows, cols, what) > kMaxOutputValues) {
    call.reject("tooLarge", "The %s would hold %lld x %lld values, more than can be addressed.",
                what, static_cast<long long>(rows), static_cast<long long>(cols));
  }
}

}  // namespace selection

#endif  // SELECT_OUTPUT_SIZE_H
