// The fast form of the overshoot sums over the registers V of one path, included once per path
// by frame/vector_paths.h; no include guard, for that reason. It needs overshoot.cpp's Lanes.

// total = b > a ? (b + total) - a : total, in each lane.
template <class V>
KERNELS_ALWAYS_INLINE inline typename V::Vector fold(typename V::Vector b, typename V::Vector a,
                                                     typename V::Vector total) {
  return V::select(V::greater(b, a), V::sub(V::add(b, total), a), total);
}

// Rows s..s+kLanes-1 of the columns c[0..kLanes-1] folded into total, row by row, lane l
// taking column c[l].
template <class V>
KERNELS_ALWAYS_INLINE inline typename V::Vector fold_rows(const double* const* c, Index s,
                                                          typename V::Vector a,
                                                          typename V::Vector total) {
  typename V::Vector row[V::kLanes];
  V::load_transposed(c, s, row);
  for (int j = 0; j < V::kLanes; ++j) {
    total = fold<V>(row[j], a, total);
  }
  return total;
}

// Four registers of columns at a time, each column's total in its own lane; a pending interrupt
// stops it between anchors.
template <class V, bool kAnchorwise>
inline void overshoot_group(const double* A, Index MA, const double* B, Index MB, const double* R,
                            Index L, Index first, Index columns, double* totals,
                            frame::Pacer& pacer) {
  constexpr int kWidth = V::kLanes;
  Lanes<4 * kWidth> lanes(kAnchorwise ? nullptr : B, MB, totals, first, columns);
  const double* const* c = lanes.values;
  auto t0 = V::load(lanes.lane);
  auto t1 = V::load(lanes.lane + kWidth);
  auto t2 = V::load(lanes.lane + 2 * kWidth);
  auto t3 = V::load(lanes.lane + 3 * kWidth);
  for (Index j = 0; j < L; ++j) {
    pacer.spend(frame::work_of(4 * kWidth, frame::row_cost(MB)));
    lanes.anchors(A, MA, R[j]);
    const auto a0 = V::load(lanes.lane);
    const auto a1 = V::load(lanes.lane + kWidth);
    const auto a2 = V::load(lanes.lane + 2 * kWidth);
    const auto a3 = V::load(lanes.lane + 3 * kWidth);
    if (kAnchorwise) {
      const double* column = B + j * MB;
      for (Index s = 0; s < MB; ++s) {
        const auto b = V::broadcast(column[s]);
        t0 = fold<V>(b, a0, t0);
        t1 = fold<V>(b, a1, t1);
        t2 = fold<V>(b, a2, t2);
        t3 = fold<V>(b, a3, t3);
      }
      continue;
    }
    Index s = 0;
    for (; s + kWidth <= MB; s += kWidth) {
      t0 = fold_rows<V>(c, s, a0, t0);
      t1 = fold_rows<V>(c + kWidth, s, a1, t1);
      t2 = fold_rows<V>(c + 2 * kWidth, s, a2, t2);
      t3 = fold_rows<V>(c + 3 * kWidth, s, a3, t3);
    }
    for (; s < MB; ++s) {
      t0 = fold<V>(V::gather(c, s), a0, t0);
      t1 = fold<V>(V::gather(c + kWidth, s), a1, t1);
      t2 = fold<V>(V::gather(c + 2 * kWidth, s), a2, t2);
      t3 = fold<V>(V::gather(c + 3 * kWidth, s), a3, t3);
    }
  }
  V::store(lanes.lane, t0);
  V::store(lanes.lane + kWidth, t1);
  V::store(lanes.lane + 2 * kWidth, t2);
  V::store(lanes.lane + 3 * kWidth, t3);
  lanes.store(totals);
}

template <class V, bool kAnchorwise>
KERNELS_FLATTEN void overshoot_groups(const double* A, Index MA, Index NA, const double* B,
                                      Index MB, const double* R, Index L, double* totals) {
  frame::Pacer pacer;
  for (Index i = 0; i < NA; i += 4 * V::kLanes) {
    overshoot_group<V, kAnchorwise>(A, MA, B, MB, R, L, i, NA - i, totals, pacer);
  }
}
