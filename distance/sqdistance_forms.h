// The fast form of the bounded pair distances over the registers V of one path, included once
// per path by frame/vector_paths.h; no include guard, for that reason.
//
// Four pairs at once, one pair per lane, in 4 / V::kLanes registers: each step sums one row
// group of all four, the four squares of each group added left to right across the transposed
// group, adds it to the sums of the lanes that have not stopped, and tests every sum against
// its bound; a lane whose sum has passed its bound keeps that sum from then on. The block ends
// once every lane has stopped or the full groups are done; the lanes that did not stop then
// take the tail rows, one at a time. A stopped lane has the sum at its first test above the
// bound, as bounded_sqdistance returns it.

template <class V>
struct BoundedBlock {
  static constexpr int kLanes = V::kLanes;
  static constexpr int kRegisters = 4 / kLanes;
  static_assert(kLanes * kRegisters == 4, "a row group of four fills whole registers");
  using Vector = typename V::Vector;
  using Mask = typename V::Mask;

  const double* const* a;
  const double* const* b;
  Vector sum[kRegisters];
  Vector bound[kRegisters];
  Mask stopped[kRegisters];

  // The four pairs' columns a[k] and b[k], bounds thresholds[k] + 1.0, sums +0.0, none stopped.
  KERNELS_ALWAYS_INLINE BoundedBlock(const double* const* a_columns, const double* const* b_columns,
                                     const double* thresholds)
      : a(a_columns), b(b_columns) {
    for (int h = 0; h < kRegisters; ++h) {
      sum[h] = V::zero();
      bound[h] = V::add(V::load(thresholds + h * kLanes), V::broadcast(1.0));
      stopped[h] = V::none_true();
    }
  }

  KERNELS_ALWAYS_INLINE void add(int h, Vector term) {
    sum[h] = V::select(stopped[h], sum[h], V::add(sum[h], term));
  }

  // The group at rows r..r+3 as above; returns the stopped lanes' bits.
  KERNELS_ALWAYS_INLINE unsigned step(Index r) {
    unsigned bits = 0;
    for (int h = 0; h < kRegisters; ++h) {
      Vector group = V::zero();
      for (int q = 0; q < kRegisters; ++q) {
        // Rows r + q * kLanes on: row j of the register's pairs in row[j].
        Vector row[kLanes];
        differences<V>(a + h * kLanes, b + h * kLanes, r + q * kLanes, row);
        for (int k = 0; k < kLanes; ++k) {
          row[k] = V::mul(row[k], row[k]);
        }
        V::transpose(row);
        for (int j = 0; j < kLanes; ++j) {
          group = q == 0 && j == 0 ? row[0] : V::add(group, row[j]);
        }
      }
      add(h, group);
      stopped[h] = V::greater(sum[h], bound[h]);
      bits |= V::bits(stopped[h]) << (h * kLanes);
    }
    return bits;
  }

  // Adds row r's square to every lane not stopped.
  KERNELS_ALWAYS_INLINE void tail(Index r) {
    for (int h = 0; h < kRegisters; ++h) {
      const Vector e = row_differences<V>(a + h * kLanes, b + h * kLanes, r);
      add(h, V::mul(e, e));
    }
  }

  KERNELS_ALWAYS_INLINE void store(double* out) const {
    for (int h = 0; h < kRegisters; ++h) {
      V::store(out + h * kLanes, sum[h]);
    }
  }
};

template <class V>
KERNELS_FLATTEN void bounded_pairs(const double* X, Index M, const double* P, Index K,
                                   const double* T, Index first, Index count, double* D,
                                   bool prefetch) {
  const frame::PairIndices pairs = frame::pair_matrix(P, K);
  const Index end = first + count;
  Index i = first;
  for (; i + 4 <= end; i += 4) {
    const double* a[4];
    const double* b[4];
    frame::next_pair_columns(X, M, pairs, i, 4, prefetch,
                             M < kBoundedPrefetchRows ? M : kBoundedPrefetchRows, a, b);
    BoundedBlock<V> block(a, b, T + i);
    unsigned stopped = 0;
    Index r = 0;
    for (; r < M - 3; r += 4) {
      stopped = block.step(r);
      if (stopped == 15) {
        break;
      }
    }
    if (stopped != 15) {
      for (; r < M; ++r) {
        block.tail(r);
      }
    }
    block.store(D + (i - first));
  }
  for (; i < end; ++i) {
    D[i - first] = bounded_pair_sqdistance(X, M, P, i, T[i]);
  }
}
