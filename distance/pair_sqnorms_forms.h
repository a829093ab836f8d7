// The fast form of pair_sqnorms over the registers V of one path, included once per path by
// frame/vector_paths.h; no include guard, for that reason.
//
// V::kLanes pairs at a time. Each pair keeps its four lane sums S0..S3 in 4 / V::kLanes
// registers, row 4g + j of every full row group added to S_j. Then the sums are transposed, so
// that one register holds S_j of every pair, the tail rows are added to S2 of every pair, and
// (S0 + S1) + (S2 + S3) is formed for all pairs at once. Returns the first pair left over.
template <class V>
KERNELS_FLATTEN Index pair_sqnorms_wide(const double* X, Index M, const double* P, Index K,
                                        double* D, bool prefetch) {
  constexpr int kLanes = V::kLanes;
  constexpr int kRegisters = 4 / kLanes;
  static_assert(kLanes * kRegisters == 4, "the four lane sums fill whole registers");
  using Vector = typename V::Vector;
  const frame::PairIndices pairs = frame::pair_matrix(P, K);
  Index i = 0;
  for (; i + kLanes <= K; i += kLanes) {
    const double* a[kLanes];
    const double* b[kLanes];
    frame::next_pair_columns(X, M, pairs, i, kLanes, prefetch, M, a, b);
    Vector s[kRegisters][kLanes];  // s[q][k]: S_{q * kLanes}.. of pair k
    for (int q = 0; q < kRegisters; ++q) {
      for (int k = 0; k < kLanes; ++k) {
        s[q][k] = V::zero();
      }
    }
    Index r = 0;
    for (; r + 4 <= M; r += 4) {
      for (int q = 0; q < kRegisters; ++q) {
        Vector e[kLanes];
        differences<V>(a, b, r + q * kLanes, e);
        for (int k = 0; k < kLanes; ++k) {
          s[q][k] = V::add(s[q][k], V::mul(e[k], e[k]));
        }
      }
    }
    Vector lane[4];  // lane[j]: S_j of every pair, pair k in lane k
    for (int q = 0; q < kRegisters; ++q) {
      V::transpose(s[q]);
      for (int j = 0; j < kLanes; ++j) {
        lane[q * kLanes + j] = s[q][j];
      }
    }
    for (; r < M; ++r) {
      const Vector e = row_differences<V>(a, b, r);
      lane[2] = V::add(lane[2], V::mul(e, e));
    }
    V::store(D + i, V::add(V::add(lane[0], lane[1]), V::add(lane[2], lane[3])));
  }
  return i;
}
