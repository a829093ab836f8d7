// The register tiles of the rank-one sums over the registers V of one path, included once per
// path by frame/vector_paths.h (from rank1_upper.h); no include guard, for that reason.

template <class V, class Vector>
KERNELS_ALWAYS_INLINE inline void add_term(PairTerm, const Vector* b, const Vector* bn, Vector v,
                                           Vector& sum) {
  sum = V::add(V::mul(V::mul(b[0], bn[0]), v), sum);
}

template <class V, class Vector>
KERNELS_ALWAYS_INLINE inline void add_term(TripletTerm, const Vector* cb, const Vector* cbn,
                                           Vector w, Vector& sum) {
  const Vector difference = V::sub(V::mul(cb[0], cbn[0]), V::mul(cb[1], cbn[1]));
  sum = V::add(V::mul(difference, w), sum);
}

// The rows R of the path's tiles and blocks: four, or the lanes of a register where it holds
// more, so that a register of a block's columns lies within one block.
template <class V>
constexpr int tile_rows() {
  return V::kLanes > kMinTileRows ? V::kLanes : static_cast<int>(kMinTileRows);
}

// Rows m0..m0+R-1 by columns n0..n0+R*kBlocks-1 in registers of V, as a tile function does.
// Term names the term of an item: Term::kVectors vectors per item, and add_term<V>(Term(),
// rows, columns, weight, sum), which adds the item's terms of one register of entries to sum,
// rows[v] holding the entry row's value of vector v in every lane and columns[v] the register's
// columns of vector v.
template <class V, int kBlocks, class Term>
inline void tile_sums(const Chunk& chunk, frame::Index m0, frame::Index n0, double* out,
                      frame::Index stride) {
  using Vector = typename V::Vector;
  constexpr int kRows = tile_rows<V>();
  constexpr int kPerBlock = kRows / V::kLanes;     // registers a block
  constexpr int kRegisters = kBlocks * kPerBlock;  // per row of the tile
  constexpr int kVectors = Term::kVectors;
  const frame::Index count = chunk.count;
  const frame::Index step = chunk.item_stride;
  const frame::Index block = chunk.block_stride;
  const double* const rows = chunk.items + m0 / kRows * block;
  const double* const columns = chunk.items + n0 / kRows * block;
  const double* const weights = chunk.weights;
  Vector sum[kRows][kRegisters];
  ASSEMBLY_RANK1_UNROLL
  for (int i = 0; i < kRows; ++i) {
    ASSEMBLY_RANK1_UNROLL
    for (int j = 0; j < kRegisters; ++j) {
      sum[i][j] = V::load(out + i * stride + V::kLanes * j);
    }
  }
  for (frame::Index l = 0; l < count; ++l) {
    const double* const item_rows = rows + l * step;  // the tile's rows of each vector in turn
    const Vector w = V::broadcast(weights[l]);
    Vector item_columns[kRegisters][kVectors];
    ASSEMBLY_RANK1_UNROLL
    for (int j = 0; j < kRegisters; ++j) {
      const double* const column =
          columns + j / kPerBlock * block + l * step + j % kPerBlock * V::kLanes;
      ASSEMBLY_RANK1_UNROLL
      for (int v = 0; v < kVectors; ++v) {
        item_columns[j][v] = V::load(column + v * kRows);
      }
    }
    ASSEMBLY_RANK1_UNROLL
    for (int i = 0; i < kRows; ++i) {
      Vector row[kVectors];
      ASSEMBLY_RANK1_UNROLL
      for (int v = 0; v < kVectors; ++v) {
        row[v] = V::broadcast(item_rows[v * kRows + i]);
      }
      ASSEMBLY_RANK1_UNROLL
      for (int j = 0; j < kRegisters; ++j) {
        add_term<V>(Term(), row, item_columns[j], w, sum[i][j]);
      }
    }
  }
  ASSEMBLY_RANK1_UNROLL
  for (int i = 0; i < kRows; ++i) {
    ASSEMBLY_RANK1_UNROLL
    for (int j = 0; j < kRegisters; ++j) {
      V::store(out + i * stride + V::kLanes * j, sum[i][j]);
    }
  }
}

// The tile function of the path for the items of Term, a function of the kernel's own (static),
// as a tile of its source would be.
template <class V, class Term, int kBlocks>
KERNELS_FLATTEN static void tile(const Chunk& chunk, frame::Index m0, frame::Index n0, double* out,
                                 frame::Index stride) {
  tile_sums<V, kBlocks, Term>(chunk, m0, n0, out, stride);
}

// The path's tiles: 2R columns wide where a register holds four doubles or more (eight
// columns with AVX2, sixteen with AVX-512, which has twice the registers for its twice as many
// sums), R where two tiles' sums would not fit in the registers.
template <class V, class Term>
constexpr Tiles path_tiles() {
  constexpr frame::Index kRows = tile_rows<V>();
  return V::kLanes >= 4 ? Tiles{kRows, 2 * kRows, tile<V, Term, 2>, tile<V, Term, 1>}
                        : Tiles{kRows, kRows, tile<V, Term, 1>, tile<V, Term, 1>};
}
