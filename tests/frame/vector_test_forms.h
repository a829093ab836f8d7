// The checks of one vocabulary of the vector layer, written over it like a fast form and
// compiled for every path by frame/vector_paths.h (vector_test.cpp); no include guard, for that
// reason.

// What V computes, lane by lane, that differs from the same operation on one double: a line
// for every fault, none when V keeps to frame/vector.h.
template <class V>
std::vector<std::string> vocabulary_faults() {
  constexpr int kLanes = V::kLanes;
  using Vector = typename V::Vector;
  std::vector<std::string> faults;
  const auto fault = [&](const char* what, int s, int t) {
    faults.push_back(std::string(what) + " at " + std::to_string(s) + ", " + std::to_string(t));
  };
  const auto lanes = [](Vector v, double* out) { V::store(out, v); };
  const double kValues[] = {0.0, -0.0, 1.5, -2.25, 1.0, 3.0, kInf, -kInf, kNaN, 4.9e-324, 1e300};
  constexpr int kCount = static_cast<int>(sizeof kValues / sizeof kValues[0]);
  for (int s = 0; s < kCount; ++s) {
    for (int t = 0; t < kCount; ++t) {
      double a[kLanes];
      double b[kLanes];
      for (int l = 0; l < kLanes; ++l) {
        a[l] = kValues[(s + l) % kCount];
        b[l] = kValues[(t + 3 * l) % kCount];
      }
      const Vector va = V::load(a);
      const Vector vb = V::load(b);
      double out[kLanes];
      const auto expect = [&](const char* what, Vector v, double (*op)(double, double)) {
        lanes(v, out);
        for (int l = 0; l < kLanes; ++l) {
          if (!same(out[l], op(a[l], b[l]))) {
            fault(what, s, t);
            return;
          }
        }
      };
      expect("add", V::add(va, vb), [](double x, double y) { return x + y; });
      expect("sub", V::sub(va, vb), [](double x, double y) { return x - y; });
      expect("mul", V::mul(va, vb), [](double x, double y) { return x * y; });
      expect("max", V::max(va, vb), [](double x, double y) { return x > y ? x : y; });
      expect("select", V::select(V::less(va, vb), va, vb),
             [](double x, double y) { return x < y ? x : y; });
      unsigned lt = 0;
      unsigned le = 0;
      unsigned gt = 0;
      unsigned ge = 0;
      for (int l = 0; l < kLanes; ++l) {
        lt |= static_cast<unsigned>(a[l] < b[l]) << l;
        le |= static_cast<unsigned>(a[l] <= b[l]) << l;
        gt |= static_cast<unsigned>(a[l] > b[l]) << l;
        ge |= static_cast<unsigned>(a[l] >= b[l]) << l;
      }
      const auto less = V::less(va, vb);
      const auto greater = V::greater(va, vb);
      if (V::bits(less) != lt || V::bits(V::less_equal(va, vb)) != le || V::bits(greater) != gt ||
          V::bits(V::greater_equal(va, vb)) != ge) {
        fault("compare", s, t);
      }
      if (V::bits(V::both(less, V::less_equal(va, vb))) != (lt & le) ||
          V::bits(V::either(less, greater)) != (lt | gt) ||
          V::bits(V::only(V::less_equal(va, vb), less)) != (le & ~lt)) {
        fault("masks", s, t);
      }
      double total = b[0];
      for (int l = 0; l < kLanes; ++l) {
        total = a[l] + total;
      }
      if (!same(V::value(V::add_in_order(V::total(b[0]), va)), total)) {
        fault("add_in_order", s, t);
      }
    }
  }
  // The order of add_in_order, which the values above may not show: lane p cancels the total
  // 2^60, the powers of two in the lanes before it vanish into the total, and those after it add
  // up exactly. Their sum names the lanes added after lane p, for every p only in lane order.
  for (int p = 0; p < kLanes; ++p) {
    double v[kLanes];
    double after = 0.0;
    for (int l = 0; l < kLanes; ++l) {
      v[l] = l == p ? -0x1p60 : static_cast<double>(1 << l);
      after += l > p ? v[l] : 0.0;
    }
    if (V::value(V::add_in_order(V::total(0x1p60), V::load(v))) != after) {
      faults.push_back("add_in_order, lane " + std::to_string(p));
    }
  }
  const unsigned all = (1u << kLanes) - 1;
  if (V::bits(V::all_true()) != all || V::bits(V::none_true()) != 0) {
    faults.push_back("all_true, none_true");
  }
  double block[kLanes * (kLanes + 2)];
  for (int i = 0; i < kLanes * (kLanes + 2); ++i) {
    block[i] = 1.0 + i;
  }
  // Column l at block + l * (kLanes + 2), read from row 1 on.
  const double* columns[kLanes];
  for (int l = 0; l < kLanes; ++l) {
    columns[l] = block + l * (kLanes + 2);
  }
  Vector x[kLanes];
  for (int k = 0; k < kLanes; ++k) {
    x[k] = V::load(columns[k] + 1);
  }
  V::transpose(x);
  Vector y[kLanes];
  V::load_transposed(columns, 1, y);
  for (int j = 0; j < kLanes; ++j) {
    double got[kLanes];
    double loaded[kLanes];
    lanes(x[j], got);
    lanes(y[j], loaded);
    for (int l = 0; l < kLanes; ++l) {
      if (got[l] != columns[l][1 + j]) {
        faults.push_back("transpose");
      }
      if (loaded[l] != columns[l][1 + j]) {
        faults.push_back("load_transposed");
      }
    }
  }
  double gathered[kLanes];
  lanes(V::gather(columns, 2), gathered);
  double every_other[kLanes];
  lanes(V::load_every_other(block), every_other);
  std::sort(every_other, every_other + kLanes);
  double broadcast[kLanes];
  double zero[kLanes];
  lanes(V::broadcast(-0.0), broadcast);
  lanes(V::zero(), zero);
  for (int l = 0; l < kLanes; ++l) {
    if (gathered[l] != columns[l][2]) {
      faults.push_back("gather");
    }
    if (every_other[l] != block[2 * l]) {
      faults.push_back("load_every_other");
    }
    if (!same(broadcast[l], -0.0) || !same(zero[l], 0.0)) {
      faults.push_back("broadcast, zero");
    }
  }
  return faults;
}
