// The fast form of the overshoot sums over the registers of one path, written once for every
// path: overshoot.cpp includes it into a namespace of each path, the AVX2 path's copy compiled
// for AVX2 (KERNELS_BEGIN_AVX2), so that no helper passes the path's registers to another
// without the path's target. No include guard, for that reason; it needs overshoot.cpp's
// Lanes and the path's Vectors.

// The fast form over the registers of one path, kWidth lanes each, four registers at a time:
//   load(p), store(p, v)         aligned, kWidth doubles
//   broadcast(p)                 *p in every lane
//   fold(b, a, total)            total = b > a ? (b + total) - a : total, in each lane
//   fold_rows(c, s, a, total)    rows s..s+kWidth-1 of the columns c[0..kWidth-1] folded into
//                                total, row by row, lane l taking column c[l]
//   fold_row(c, s, a, total)     row s of the columns c[0..kWidth-1] folded into total
template <class Vectors, bool kAnchorwise>
inline void overshoot_group(const double* A, Index MA, const double* B, Index MB, const double* R,
                            Index L, Index first, Index columns, double* totals) {
  constexpr int kWidth = Vectors::kWidth;
  Lanes<4 * kWidth> lanes(kAnchorwise ? nullptr : B, MB, totals, first, columns);
  const double* const* c = lanes.values;
  auto t0 = Vectors::load(lanes.lane);
  auto t1 = Vectors::load(lanes.lane + kWidth);
  auto t2 = Vectors::load(lanes.lane + 2 * kWidth);
  auto t3 = Vectors::load(lanes.lane + 3 * kWidth);
  for (Index j = 0; j < L; ++j) {
    lanes.anchors(A, MA, R[j]);
    const auto a0 = Vectors::load(lanes.lane);
    const auto a1 = Vectors::load(lanes.lane + kWidth);
    const auto a2 = Vectors::load(lanes.lane + 2 * kWidth);
    const auto a3 = Vectors::load(lanes.lane + 3 * kWidth);
    if (kAnchorwise) {
      const double* column = B + j * MB;
      for (Index s = 0; s < MB; ++s) {
        const auto b = Vectors::broadcast(column + s);
        t0 = Vectors::fold(b, a0, t0);
        t1 = Vectors::fold(b, a1, t1);
        t2 = Vectors::fold(b, a2, t2);
        t3 = Vectors::fold(b, a3, t3);
      }
      continue;
    }
    Index s = 0;
    for (; s + kWidth <= MB; s += kWidth) {
      t0 = Vectors::fold_rows(c, s, a0, t0);
      t1 = Vectors::fold_rows(c + kWidth, s, a1, t1);
      t2 = Vectors::fold_rows(c + 2 * kWidth, s, a2, t2);
      t3 = Vectors::fold_rows(c + 3 * kWidth, s, a3, t3);
    }
    for (; s < MB; ++s) {
      t0 = Vectors::fold_row(c, s, a0, t0);
      t1 = Vectors::fold_row(c + kWidth, s, a1, t1);
      t2 = Vectors::fold_row(c + 2 * kWidth, s, a2, t2);
      t3 = Vectors::fold_row(c + 3 * kWidth, s, a3, t3);
    }
  }
  Vectors::store(lanes.lane, t0);
  Vectors::store(lanes.lane + kWidth, t1);
  Vectors::store(lanes.lane + 2 * kWidth, t2);
  Vectors::store(lanes.lane + 3 * kWidth, t3);
  lanes.store(totals);
}

template <class Vectors, bool kAnchorwise>
KERNELS_FLATTEN void overshoot_groups(const double* A, Index MA, Index NA, const double* B,
                                      Index MB, const double* R, Index L, double* totals) {
  for (Index i = 0; i < NA; i += 4 * Vectors::kWidth) {
    overshoot_group<Vectors, kAnchorwise>(A, MA, B, MB, R, L, i, NA - i, totals);
  }
}
