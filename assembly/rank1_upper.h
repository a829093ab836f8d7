// The fast form shared by the two rank-one sums: the upper triangle of S summed tile by tile,
// each tile held in registers across a chunk of items (triplets or pairs), then mirrored into
// the lower triangle.
//
// Entry (m, n) and entry (n, m) of a rank-one sum are built from the same factors, and IEEE
// multiplication is commutative, so every term of an entry below the diagonal is bit-identical
// to the term of its mirror above: summing the upper triangle and copying it gives the lower
// one's sums. (A NaN aside: x86 gives a NaN the sign and payload of its first NaN operand, so
// when two different NaNs meet, the result follows the compiler's choice of operand order, in
// the plain loop as anywhere else.) Every entry still receives its terms in ascending item
// order, one chunk after the other, with the operations of the plain loop.
//
// A path's tiles are R rows by R or 2R columns, starting at multiples of R, where R is four, or
// the lanes of a register where it holds more (eight with AVX-512); the tiles of a row group
// start at its diagonal block, whose entries below the diagonal are summed too and overwritten
// by the mirror. A tile that reaches past row or column M-1 is summed in a small buffer instead
// of S.
//
// Scratch, from the gateway: the chunk's vectors, then its weights. The vectors lie in blocks
// of R rows: block k holds, for every item l of the chunk in turn, rows Rk..Rk+R-1 of each of
// the item's `vectors` vectors, so that a tile reads every block it needs from start to end.
// Rows M..P-1 of the last block (P the row count rounded up to a multiple of R) feed only
// entries outside S.
//
// The tiles are written once over the vector layer (frame/vector.h); where the build has
// neither SSE2 nor NEON, the baseline path's tiles hold plain doubles.
#ifndef ASSEMBLY_RANK1_UPPER_H
#define ASSEMBLY_RANK1_UPPER_H

#include <algorithm>

#include "frame/dispatch.h"
#include "frame/index.h"
#include "frame/interrupts.h"
#include "frame/vector.h"

// Unrolls the fixed loops over a tile's rows and registers in full, so that its sums stay in
// registers.
#if defined(__GNUC__)
#define ASSEMBLY_RANK1_UNROLL _Pragma("GCC unroll 8")
#else
#define ASSEMBLY_RANK1_UNROLL
#endif

namespace assembly {
namespace rank1_upper {

// Rows of a tile and of a block of the chunk on a path: four, or the lanes of a register where
// it holds more. The columns of every tile are a multiple of them, at most kMaxTileColumns.
constexpr frame::Index kMinTileRows = 4;
constexpr frame::Index kMaxTileRows = 8;
constexpr frame::Index kMaxTileColumns = 2 * kMaxTileRows;

// The vectors of a chunk hold about this many doubles, and its item count stays in
// kMinChunk..kMaxChunk.
constexpr frame::Index kChunkDoubles = 16384;
constexpr frame::Index kMinChunk = 16;
constexpr frame::Index kMaxChunk = 256;

// M rounded up to a multiple of a path's tile rows R.
inline frame::Index padded_rows(frame::Index M, frame::Index R) { return (M + R - 1) / R * R; }

// Items per chunk for `count` items of `vectors` vectors each, in blocks of R rows.
inline frame::Index chunk_items(frame::Index M, frame::Index R, frame::Index vectors,
                                frame::Index count) {
  const frame::Index by_size = kChunkDoubles / (vectors * padded_rows(M, R));
  return std::min(count, std::max(kMinChunk, std::min(kMaxChunk, by_size)));
}

// Doubles of scratch for M > 0 rows and count > 0 items.
inline frame::Index scratch_doubles(frame::Index M, frame::Index R, frame::Index vectors,
                                    frame::Index count) {
  return chunk_items(M, R, vectors, count) * (vectors * padded_rows(M, R) + 1);
}

// One chunk as the tiles see it.
struct Chunk {
  frame::Index rows;          // R, the rows of a block
  const double* items;        // block k at k * block_stride, item l's part at l * item_stride
  frame::Index block_stride;  // doubles per block
  frame::Index item_stride;   // doubles per item in a block: R per vector
  frame::Index count;         // items in this chunk
  const double* weights;      // one per item
};

// A tile function adds the chunk's terms of every item, in ascending order, to the entries of
// rows m0..m0+R-1 and columns n0..n0+width-1, held at out[i * stride + j] for entry
// (m0 + i, n0 + j).
using TileFunction = void (*)(const Chunk& chunk, frame::Index m0, frame::Index n0, double* out,
                              frame::Index stride);

// The tiles of one instruction set: R = rows, `wide` covers wide_columns columns, `narrow` R.
struct Tiles {
  frame::Index rows;
  frame::Index wide_columns;
  TileFunction wide;
  TileFunction narrow;
};

// One tile of S (M x M, row stride M), through a buffer when it reaches past row or column
// M-1.
inline void tile(const Chunk& chunk, const Tiles& tiles, TileFunction function,
                 frame::Index columns, frame::Index M, frame::Index m0, frame::Index n0,
                 double* S) {
  const frame::Index rows_in = std::min(tiles.rows, M - m0);
  const frame::Index columns_in = std::min(columns, M - n0);
  if (rows_in == tiles.rows && columns_in == columns) {
    function(chunk, m0, n0, S + m0 * M + n0, M);
    return;
  }
  double buffer[kMaxTileRows * kMaxTileColumns] = {};
  for (frame::Index i = 0; i < rows_in; ++i) {
    for (frame::Index j = 0; j < columns_in; ++j) {
      buffer[i * kMaxTileColumns + j] = S[(m0 + i) * M + n0 + j];
    }
  }
  function(chunk, m0, n0, buffer, kMaxTileColumns);
  for (frame::Index i = 0; i < rows_in; ++i) {
    for (frame::Index j = 0; j < columns_in; ++j) {
      S[(m0 + i) * M + n0 + j] = buffer[i * kMaxTileColumns + j];
    }
  }
}

// Every tile that reaches the upper triangle, row group by row group, left to right.
inline void sweep(const Chunk& chunk, const Tiles& tiles, frame::Index M, double* S) {
  const frame::Index R = tiles.rows;
  const frame::Index P = padded_rows(M, R);
  for (frame::Index m0 = 0; m0 < P; m0 += R) {
    frame::Index n0 = m0;
    for (; P - n0 >= tiles.wide_columns; n0 += tiles.wide_columns) {
      tile(chunk, tiles, tiles.wide, tiles.wide_columns, M, m0, n0, S);
    }
    for (; n0 < P; n0 += R) {
      tile(chunk, tiles, tiles.narrow, R, M, m0, n0, S);
    }
  }
}

// Writes rows 0..M-1 of vector `vector` (0 for the first) of item l into the blocks, value(r)
// giving row r.
template <typename Value>
inline void put_vector(const Chunk& chunk, frame::Index M, frame::Index vector, frame::Index l,
                       double* items, const Value& value) {
  const frame::Index R = chunk.rows;
  for (frame::Index k = 0; k * R < M; ++k) {
    double* const out = items + k * chunk.block_stride + l * chunk.item_stride + vector * R;
    const frame::Index rows = std::min(R, M - k * R);
    for (frame::Index j = 0; j < rows; ++j) {
      out[j] = value(k * R + j);
    }
  }
}

// The terms of the two kernels.
//   link_rank1_sum, b = first minus second:  sum = ((b(m) * b(n)) * v) + sum
//   triplet_rank1_sum, c = anchor minus far and b = anchor minus near, in this order:
//     sum = ((c(m) * c(n)) - (b(m) * b(n))) * w + sum
struct PairTerm {
  static constexpr int kVectors = 1;
};
struct TripletTerm {
  static constexpr int kVectors = 2;
};

#define KERNELS_VECTOR_FORMS "assembly/rank1_forms.h"
#include "frame/vector_paths.h"

// The whole fast form for M > 0 rows and count > 0 items: `fill(chunk, first, items, weights)`
// writes the vectors (through put_vector) and the weights of items first..first+chunk.count-1.
// S must be exactly symmetric on entry (the gateways pass zeros): its entries below the
// diagonal are overwritten by those above. A pending interrupt stops it between chunks.
template <typename Fill>
void sum(frame::Index M, frame::Index vectors, frame::Index count, const Fill& fill,
         const Tiles& tiles, double* S, double* scratch) {
  const frame::Index R = tiles.rows;
  const frame::Index L = chunk_items(M, R, vectors, count);
  double* const items = scratch;
  double* const weights = items + L * vectors * padded_rows(M, R);
  Chunk chunk{R, items, L * vectors * R, vectors * R, 0, weights};
  // An item's terms: `vectors` products for each entry of the upper triangle.
  const frame::Index item_cost = vectors * padded_rows(M, R) * (padded_rows(M, R) + R) / 2;
  frame::Pacer pacer;
  for (frame::Index first = 0; first < count; first += L) {
    chunk.count = std::min(L, count - first);
    pacer.spend(chunk.count * item_cost);
    fill(chunk, first, items, weights);
    sweep(chunk, tiles, M, S);
  }
  for (frame::Index m = 0; m < M; ++m) {
    for (frame::Index n = m + 1; n < M; ++n) {
      S[n * M + m] = S[m * M + n];
    }
  }
}

// The tiles of a fast path for the items of Term (the reference path has none).
template <class Term>
Tiles fast_tiles(frame::Path path) {
  static constexpr frame::Forms<Tiles> kTiles{
      Tiles{kMinTileRows, 0, nullptr, nullptr},
      baseline::path_tiles<baseline::Registers, Term>(),
      avx2::path_tiles<avx2::Registers, Term>(),
      avx512::path_tiles<avx512::Registers, Term>(),
  };
  return kTiles[path];
}

// The fast form of a core on kPath for M > 0 rows: Fill{X, M, indices, weights} writes the
// chunks' items of Term, the tiles sum them.
template <class Term, class Fill, frame::Path kPath>
void tiled_sum(const double* X, frame::Index M, const double* indices, frame::Index count,
               const double* weights, double* S, double* scratch) {
  if (count > 0) {
    const Fill fill{X, M, indices, weights};
    sum(M, Term::kVectors, count, fill, fast_tiles<Term>(kPath), S, scratch);
  }
}

// A core's forms: its reference loop, then the tiled form of every fast path.
using SumForm = void (*)(const double* X, frame::Index M, const double* indices, frame::Index count,
                         const double* weights, double* S, double* scratch);

template <class Term, class Fill>
constexpr frame::Forms<SumForm> sum_forms(SumForm reference) {
  return frame::Forms<SumForm>{
      reference,
      tiled_sum<Term, Fill, frame::Path::baseline>,
      tiled_sum<Term, Fill, frame::Path::avx2>,
      tiled_sum<Term, Fill, frame::Path::avx512>,
  };
}

// Items per chunk on a fast `path` for `count` items of Term.
template <class Term>
frame::Index path_chunk_items(frame::Path path, frame::Index M, frame::Index count) {
  return chunk_items(M, fast_tiles<Term>(path).rows, Term::kVectors, count);
}

// Doubles of scratch on `path` for `count` items of Term: `reference` on the reference path,
// one chunk of the tiles' items and weights elsewhere (none without rows or items).
template <class Term>
frame::Index scratch_for(frame::Path path, frame::Index M, frame::Index count,
                         frame::Index reference) {
  if (path != frame::Path::reference && M > 0 && count > 0) {
    return scratch_doubles(M, fast_tiles<Term>(path).rows, Term::kVectors, count);
  }
  return reference;
}

}  // namespace rank1_upper
}  // namespace assembly

#endif  // ASSEMBLY_RANK1_UPPER_H
