// The fast form of k_lowest over the registers V of one path, included once per path by
// frame/vector_paths.h; no include guard, for that reason.

// Blocks of four registers of rows: the rows of the block at a that lie below the threshold,
// row i as bit i.
template <class V>
KERNELS_ALWAYS_INLINE inline unsigned rows_below(const double* a, double threshold) {
  constexpr int kLanes = V::kLanes;
  const auto t = V::broadcast(threshold);
  typename V::Mask below[4];
  for (int q = 0; q < 4; ++q) {
    below[q] = V::less(V::load(a + q * kLanes), t);
  }
  if (V::bits(V::either(V::either(below[0], below[1]), V::either(below[2], below[3]))) == 0) {
    return 0;  // the common case, once the slots are filled
  }
  unsigned mask = 0;
  for (int q = 0; q < 4; ++q) {
    mask |= V::bits(below[q]) << (q * kLanes);
  }
  return mask;
}

// Every column, a block of rows at a time. The last slot never grows during a column's scan
// (an insertion moves a value no larger into it, or puts the value that entered there), so a
// value that does not lie below the last slot at the start of its block does not enter; the
// marked ones go through offer() in row order, as the reference treats them. A pending
// interrupt stops it between columns, or between insertions, each of which may move every
// filled slot.
template <class V>
KERNELS_FLATTEN void k_lowest_blocks(const double* A, Index M, Index N, Index k, double fill,
                                     double* values, double* rows) {
  constexpr Index kBlock = 4 * V::kLanes;
  frame::Pacer pacer;
  for (Index c = 0; c < N; ++c) {
    pacer.spend(M + k);
    const double* column = A + c * M;
    Slots slots{values + c * k, rows + c * k, k, 0};
    for (Index s = 0; s < k; ++s) {
      slots.v[s] = fill;
    }
    Index row = 0;
    for (; row + kBlock <= M; row += kBlock) {
      unsigned below = rows_below<V>(column + row, slots.v[k - 1]);
      if (below != 0) {
        pacer.spend(kBlock * slots.filled);  // each marked row may move every filled slot
      }
      for (; below != 0; below &= below - 1) {
        const Index i = row + lowest_bit(below);
        offer(slots, column[i], i);
      }
    }
    for (; row < M; ++row) {
      offer(slots, column[row], row);
    }
  }
}
