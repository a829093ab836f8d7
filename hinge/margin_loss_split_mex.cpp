// [L, W, S] = margin_loss_split(m): the loss total of the smoothed hinge over the first
// size(m, 2) values of m in storage order, their hinge weights W and hinge slopes S.
#include "frame/gateway.h"
#include "hinge/margin_loss_split.h"

namespace {

constexpr frame::Kernel kKernel{"margin_loss_split", 1, "Exactly One input arguments required.", 3};

void body(frame::Call& call) {
  const frame::Matrix margins = call.doubles(1, "margins");
  // The margins are counted by the column count; an array with columns but no rows holds
  // fewer values than that count and is rejected rather than read past its end or taken as
  // empty. A column of several margins gives one, with a warning.
  const frame::Index count = call.counted_values(margins, frame::CountedBy::columns);
  double* L = call.create_output(0, 1, 1);
  double* W = call.create_output(1, count, 1);
  double* S = call.create_output(2, count, 1);
  L[0] = hinge::margin_loss_split(frame::fastest_path(), margins.data, count, W, S);
}

}  // namespace

KERNELS_GATEWAY(kKernel, body)
