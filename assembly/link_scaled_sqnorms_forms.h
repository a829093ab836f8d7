// The fast form of link_scaled_sqnorms over the registers V of one path, included once per
// path by frame/vector_paths.h; no include guard, for that reason.
//
// The running sums of 2 * V::kLanes pairs in two registers, one pair per lane: every row's
// difference, product and addition as in the plain loop, the rows in ascending order, each
// register's differences of V::kLanes rows transposed to one row of all its pairs. Returns the
// first pair left over.
template <class V>
KERNELS_FLATTEN Index scaled_sqnorms_wide(const double* X, Index M, const double* I,
                                          const double* J, Index K, const double* weights,
                                          double* s, bool prefetch) {
  constexpr int kLanes = V::kLanes;
  constexpr int kPairs = 2 * kLanes;
  using Vector = typename V::Vector;
  const frame::PairIndices pairs = frame::shifted_index_vectors(I, J, K);
  Index p = 0;
  for (; p + kPairs <= K; p += kPairs) {
    const double* a[kPairs];
    const double* b[kPairs];
    frame::next_pair_columns(X, M, pairs, p, kPairs, prefetch, M, a, b);
    double pair_weights[kPairs];
    for (int k = 0; k < kPairs; ++k) {
      pair_weights[k] = weights[frame::one_based_position(I[p + k])];
    }
    const Vector v[2] = {V::load(pair_weights), V::load(pair_weights + kLanes)};
    Vector sum[2] = {V::zero(), V::zero()};
    Index r = 0;
    for (; r + kLanes <= M; r += kLanes) {
      for (int h = 0; h < 2; ++h) {
        Vector d[kLanes];
        differences<V>(a + h * kLanes, b + h * kLanes, r, d);
        V::transpose(d);
        for (int j = 0; j < kLanes; ++j) {
          sum[h] = V::add(sum[h], V::mul(V::mul(v[h], d[j]), d[j]));
        }
      }
    }
    for (; r < M; ++r) {
      for (int h = 0; h < 2; ++h) {
        const Vector d = row_differences<V>(a + h * kLanes, b + h * kLanes, r);
        sum[h] = V::add(sum[h], V::mul(V::mul(v[h], d), d));
      }
    }
    V::store(s + p, sum[0]);
    V::store(s + p + kLanes, sum[1]);
  }
  return p;
}
