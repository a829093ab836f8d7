// The one-pass index scan of frame/index_scan.h over the registers V of one path, included
// once per path by frame/vector_paths.h; no include guard, for that reason.

// Strides 1 and 2 go wide, V::kLanes values a step; the values left over, and every other
// stride, take the plain loop.
template <class V>
KERNELS_FLATTEN inline IndexScan scan_indices_wide(const double* values, Index count, Index stride,
                                                   double shift, IndexBounds b) {
  constexpr int kLanes = V::kLanes;
  if (stride != 1 && stride != 2) {
    return scan_indices_plain(values, count, stride, shift, b);
  }
  const auto s = V::broadcast(shift);
  const auto low = V::broadcast(b.low);
  const auto high = V::broadcast(b.high);
  auto ok = V::all_true();
  auto largest = V::broadcast(-std::numeric_limits<double>::infinity());
  Index i = 0;
  if (stride == 1) {
    for (; i + kLanes <= count; i += kLanes) {
      const auto y = V::sub(V::load(values + i), s);
      ok = V::both(ok, V::both(V::greater_equal(y, low), V::less(y, high)));
      largest = V::max(largest, y);
    }
  } else {
    // The even values are the indices, read two registers' worth at a time. The last index is
    // left to the plain loop, so nothing past it is read.
    for (; i + kLanes < count; i += kLanes) {
      const auto y = V::sub(V::load_every_other(values + 2 * i), s);
      ok = V::both(ok, V::both(V::greater_equal(y, low), V::less(y, high)));
      largest = V::max(largest, y);
    }
  }
  const IndexScan rest = scan_indices_plain(values + i * stride, count - i, stride, shift, b);
  double lanes[kLanes];
  V::store(lanes, largest);
  double top = rest.largest;
  for (double lane : lanes) {
    top = lane > top ? lane : top;
  }
  return IndexScan{V::bits(ok) == (1u << kLanes) - 1 && rest.within, top};
}
