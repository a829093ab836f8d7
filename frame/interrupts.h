// Ctrl-C during a long call: the host's interrupt, asked for between chunks of a core's work.
//
// A core splits its loop into chunks of about kChunkWork units of work (a unit is an element
// visited or a multiply-add: a millisecond or less a chunk on data in the caches, some tens of
// milliseconds where every unit is a read from memory) and, between two chunks, asks whether
// the host has an interrupt pending. If it has, the core throws Interrupted; the frame's run()
// catches it after the gateway has unwound (scratch released), and raises
// "<kernel>:interrupted" with "Interrupted.", so that the host releases the outputs created in
// the call, as on every error, and then reports its interrupt as usual. The host's own
// interrupt state is only read, never changed.
//
// A call whose work stays below a chunk asks nothing. Chunks change where a loop may stop,
// never what it computes or in which order. The deliverables run the fast paths
// (frame/dispatch.h), whose loops are all chunked; a reference form that only the tests run
// may be left whole.
//
// No host types: the cores include this.
#ifndef FRAME_INTERRUPTS_H
#define FRAME_INTERRUPTS_H

#include "frame/index.h"

namespace frame {

// Thrown by a core whose caller's host has an interrupt pending.
struct Interrupted {};

// The work of one chunk, in units of an element visited or a multiply-add.
constexpr Index kChunkWork = Index{1} << 20;

// Whether the host has an interrupt pending: MATLAB's utIsInterruptPending() or Octave's
// octave_interrupt_state, whichever this process has, looked up by name once per process;
// false where neither is found.
bool interrupt_pending();

// Throws Interrupted when interrupt_pending().
void stop_if_interrupted();

// The units of an item that reads `rows` values: rows + 1 (the item itself counts, so that an
// empty column costs something), held to a chunk's worth, so that no size overflows it.
inline Index row_cost(Index rows) { return rows < kChunkWork ? rows + 1 : kChunkWork; }

// The units of `items` items of `cost` units each, held to a chunk's worth (without overflow).
inline Index work_of(Index items, Index cost) {
  if (items <= 0 || cost <= 0) {
    return 0;
  }
  return cost >= kChunkWork || items >= kChunkWork / cost ? kChunkWork : items * cost;
}

// How many items of `cost` units each make a chunk: at least `granule`, and a multiple of it.
inline Index chunk_items(Index cost, Index granule) {
  const Index items = kChunkWork / (cost > 1 ? cost : 1) / granule * granule;
  return items > granule ? items : granule;
}

// A loop over `count` cheap items of `cost` units each, split into chunks: work(first, n) runs
// items first..first+n-1, each chunk starting at a multiple of `granule` (a fast form's block),
// and before every chunk but the first a pending interrupt stops the loop.
template <class Work>
void in_chunks(Index count, Index cost, Index granule, const Work& work) {
  const Index chunk = chunk_items(cost, granule);
  for (Index first = 0; first < count; first += chunk) {
    if (first > 0) {
      stop_if_interrupted();
    }
    work(first, count - first < chunk ? count - first : chunk);
  }
}

// The pace of a loop whose steps are dearer or of varying cost (a block of pairs, a column, a
// step of the metric update): spend() counts each step's units, and once a chunk's worth has
// been spent since the last question, a pending interrupt stops the loop.
class Pacer {
 public:
  void spend(Index units) {
    left_ -= units;
    if (left_ < 0) {
      left_ = kChunkWork;
      stop_if_interrupted();
    }
  }

 private:
  Index left_ = kChunkWork;
};

}  // namespace frame

#endif  // FRAME_INTERRUPTS_H
