// Steps over a register of pairs that the fast forms of the pair loops share, written over the
// vocabulary V of frame/vector.h. Included by frame/vector_paths.h into the namespace of each
// path, so that every step is compiled for the path's target; no include guard, for that
// reason.

// Rows r..r+V::kLanes-1 of the columns a[k] minus the same rows of b[k], for k in
// 0..V::kLanes-1: d[k] = a[k] - b[k].
template <class V>
KERNELS_ALWAYS_INLINE inline void differences(const double* const* a, const double* const* b,
                                              frame::Index r, typename V::Vector* d) {
  for (int k = 0; k < V::kLanes; ++k) {
    d[k] = V::sub(V::load(a[k] + r), V::load(b[k] + r));
  }
}

// Row r of the columns a[k] minus row r of b[k], pair k in lane k.
template <class V>
KERNELS_ALWAYS_INLINE inline typename V::Vector row_differences(const double* const* a,
                                                                const double* const* b,
                                                                frame::Index r) {
  return V::sub(V::gather(a, r), V::gather(b, r));
}
