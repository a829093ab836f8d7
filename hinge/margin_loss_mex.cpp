// L = margin_loss(m): the loss total of the smoothed hinge over the first size(m, 1) values of
// m in storage order.
#include "frame/gateway.h"
#include "hinge/margin_loss.h"

namespace {

constexpr frame::Kernel kKernel{"margin_loss", 1, "Exactly One input arguments required.", 1};

void body(frame::Call& call) {
  const frame::Matrix margins = call.doubles(1, "margins");
  // The margins are counted by the row count; an array with rows but no columns holds fewer
  // values than that count and is rejected rather than read past its end or taken as empty. A
  // row of several margins gives one, with a warning.
  const frame::Index count = call.counted_values(margins, frame::CountedBy::rows);
  double* L = call.create_output(0, 1, 1);
  L[0] = hinge::margin_loss(frame::fastest_path(), margins.data, count);
}

}  // namespace

KERNELS_GATEWAY(kKernel, body)
