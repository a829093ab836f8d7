// Scratch storage of one call: zero-filled doubles from the process heap, released when the
// object goes out of scope, also when a check or an error ends the call early. A gateway
// obtains it after creating its outputs and passes its data to the core operation.
#ifndef FRAME_SCRATCH_H
#define FRAME_SCRATCH_H

#include <cstdlib>
#include <new>

#include "frame/index.h"

namespace frame {

class Scratch {
 public:
  // Throws std::bad_alloc when the heap cannot provide `count` doubles; the frame turns that
  // into the kernel's out-of-memory error. A count above kMaxElements (what this build can
  // address) is refused before it is converted to a size_t, which it might not fit.
  explicit Scratch(Index count) : data_(nullptr) {
    if (count < 0 || count > kMaxElements) {
      throw std::bad_alloc();
    }
    if (count > 0) {
      data_ = static_cast<double*>(std::calloc(static_cast<std::size_t>(count), sizeof(double)));
      if (data_ == nullptr) {
        throw std::bad_alloc();
      }
    }
  }
  ~Scratch() { std::free(data_); }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  double* data() const { return data_; }

 private:
  double* data_;
};

}  // namespace frame

#endif  // FRAME_SCRATCH_H
