// [L, W] = margin_loss_slopes(m): the loss total of the smoothed hinge over the first
// size(m, 2) values of m in storage order, and their hinge weights W.
#include "frame/gateway.h"
#include "hinge/margin_loss_slopes.h"

namespace {

constexpr frame::Kernel kKernel{"margin_loss_slopes", 1, "Exactly One input arguments required.",
                                2};

void body(frame::Call& call) {
  const frame::Matrix margins = call.doubles(1, "margins");
  // Counted by the column count, like margin_loss_split; too few values are rejected, and a
  // column of several margins gives one, with a warning.
  const frame::Index count = call.counted_values(margins, frame::CountedBy::columns);
  double* L = call.create_output(0, 1, 1);
  double* W = call.create_output(1, count, 1);
  L[0] = hinge::margin_loss_weights(frame::fastest_path(), margins.data, count, W);
}

}  // namespace

KERNELS_GATEWAY(kKernel, body)
