// pair_sqnorms(X, P): the squared distance of every indexed column pair of X.
#include "distance/pair_sqnorms.h"
#include "frame/gateway.h"
#include "frame/interrupts.h"

namespace {

constexpr frame::Kernel kKernel{"pair_sqnorms", 2, "Exactly Two input arguments required.", 1};

void body(frame::Call& call) {
  const frame::Matrix X = call.doubles(1, "data matrix");
  const frame::Matrix P = call.sized_pair_matrix(2);
  const frame::Index K = P.cols;
  constexpr frame::IndexForm kForm = frame::IndexForm::one_based;
  double* D = call.create_output_before_indices(0, K, 1, P, 2 * K, X.cols, kForm);
  // Block by block, each block's indices checked just before the core reads them, while they
  // are in the cache: the pair matrix is read from memory once. A failed call raises what
  // checking all of them first raises (the blocks before passed) and returns no output.
  // The blocks are paced as the core paces its chunks (a pair costs row_cost(M) units), for the
  // host's interrupt.
  constexpr frame::Index kBlock = 4096;  // pairs: 64 KiB of indices
  const frame::Path path = frame::fastest_path();
  frame::Pacer pacer;
  for (frame::Index first = 0; first < K; first += kBlock) {
    const frame::Index count = K - first < kBlock ? K - first : kBlock;
    pacer.spend(frame::work_of(count, frame::row_cost(X.rows)));
    call.require_indices(P, 2 * first, 2 * count, X.cols, kForm);
    distance::pair_sqnorms(path, X.data, X.rows, X.cols, P.data + 2 * first, count, D + first);
  }
}

}  // namespace

KERNELS_GATEWAY(kKernel, body)
