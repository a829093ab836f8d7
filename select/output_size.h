// The largest output the selection kernels accept from a count their caller passes.
#ifndef SELECT_OUTPUT_SIZE_H
#define SELECT_OUTPUT_SIZE_H

#include "frame/index.h"

namespace selection {

// A selection size or bin count above 2^59 would make a single column hold more than 2^62
// bytes, more than any host can address: it is rejected as out of range before it becomes an
// integer. Smaller counts whose output cannot be made end the call through create_output.
constexpr frame::Index kMaxOutputValues =
    (frame::Index{1} << 62) / static_cast<frame::Index>(sizeof(double));

}  // namespace selection

#endif  // SELECT_OUTPUT_SIZE_H
