// The smoothed hinge rule of smoothed_hinge.h over a register of margins, written over the
// vocabulary V of frame/vector.h: the region decides by selects, not by branches that random
// margins would mispredict, and every lane's value is formed by exactly the operations of
// smoothed_hinge.h. Included into the namespace of each path that uses it (frame/vector_paths.h
// through a forms header, or a namespace of frame::Scalar for one margin at a time), so that it
// is compiled for the path's target; no include guard, for that reason.

template <class V>
struct HingeLanes {
  using Vector = typename V::Vector;
  using Mask = typename V::Mask;

  Vector m;
  Mask linear;     // m <= 0
  Mask quadratic;  // 0 < m < 1; a NaN is in neither, so flat
  Vector u;        // 1 - m

  KERNELS_ALWAYS_INLINE explicit HingeLanes(Vector margins)
      : m(margins),
        linear(V::less_equal(margins, V::zero())),
        quadratic(V::only(V::less(margins, V::broadcast(1.0)), linear)),
        u(V::sub(V::broadcast(1.0), margins)) {}

  // The lanes outside the flat region.
  KERNELS_ALWAYS_INLINE Mask written() const { return V::either(linear, quadratic); }

  // The loss term, and +0.0 in a flat lane.
  KERNELS_ALWAYS_INLINE Vector loss_term() const {
    return V::select(linear, V::sub(V::broadcast(0.5), m),
                     V::select(quadratic, V::mul(u, V::mul(u, V::broadcast(0.5))), V::zero()));
  }

  // The weight and the slope, of use in the lanes written() only.
  KERNELS_ALWAYS_INLINE Vector weight() const { return V::select(linear, V::broadcast(1.0), u); }
  KERNELS_ALWAYS_INLINE Vector slope() const {
    return V::select(linear, V::broadcast(-1.0), V::sub(m, V::broadcast(1.0)));
  }
};
