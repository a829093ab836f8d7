#include "assembly/triplet_rank1_sum.h"

#include "assembly/rank1_upper.h"

namespace assembly {

namespace {

using frame::Index;

void triplet_rank1_sum_reference(const double* X, Index M, const double* triplets, Index T,
                                 const double* weights, double* S, double* scratch) {
  double* const b = scratch;
  double* const c = scratch + M;
  for (Index t = 0; t < T; ++t) {
    const Index p = frame::shifted_position(triplets[3 * t]);
    const Index q = frame::shifted_position(triplets[3 * t + 1]);
    const Index s = frame::shifted_position(triplets[3 * t + 2]);
    const double* const anchor = X + p * M;
    const double* const near = X + q * M;
    const double* const far = X + s * M;
    for (Index r = 0; r < M; ++r) {
      b[r] = anchor[r] - near[r];
    }
    for (Index r = 0; r < M; ++r) {
      c[r] = anchor[r] - far[r];
    }
    const double w = weights[t];
    for (Index m = 0; m < M; ++m) {
      double* const row = S + m * M;
      const double cm = c[m];
      const double bm = b[m];
      for (Index n = 0; n < M; ++n) {
        row[n] = ((cm * c[n]) - (bm * b[n])) * w + row[n];
      }
    }
  }
}

#if ASSEMBLY_RANK1_TILES

// The chunk's items: c (anchor minus far) and b (anchor minus near), and w.
struct Differences {
  const double* X;
  Index M;
  const double* triplets;
  const double* weights;

  void operator()(const rank1_upper::Chunk& chunk, Index first, double* items, double* w) const {
    for (Index l = 0; l < chunk.count; ++l) {
      const Index t = first + l;
      const double* const anchor = X + frame::shifted_position(triplets[3 * t]) * M;
      const double* const near = X + frame::shifted_position(triplets[3 * t + 1]) * M;
      const double* const far = X + frame::shifted_position(triplets[3 * t + 2]) * M;
      rank1_upper::put_vector(chunk, M, 0, l, items, [&](Index r) { return anchor[r] - far[r]; });
      rank1_upper::put_vector(chunk, M, 1, l, items, [&](Index r) { return anchor[r] - near[r]; });
      w[l] = weights[t];
    }
  }
};

// Rows m0..m0+3 by columns n0..n0+4*kBlocks-1, in registers of two doubles.
template <int kBlocks>
void tile_sse2(const rank1_upper::Chunk& chunk, Index m0, Index n0, double* out, Index stride) {
  const Index count = chunk.count;
  const Index step = chunk.item_stride;
  const Index block = chunk.block_stride;
  const double* const rows = chunk.items + m0 / 4 * block;
  const double* const columns = chunk.items + n0 / 4 * block;
  const double* const weights = chunk.weights;
  __m128d sum[4][2 * kBlocks];
  ASSEMBLY_RANK1_UNROLL
  for (int i = 0; i < 4; ++i) {
    ASSEMBLY_RANK1_UNROLL
    for (int j = 0; j < 2 * kBlocks; ++j) {
      sum[i][j] = _mm_loadu_pd(out + i * stride + 2 * j);
    }
  }
  for (Index l = 0; l < count; ++l) {
    const double* const cm = rows + l * step;  // c of the tile's rows, then b
    const __m128d w = _mm_set1_pd(weights[l]);
    __m128d cn[2 * kBlocks];
    __m128d bn[2 * kBlocks];
    ASSEMBLY_RANK1_UNROLL
    for (int j = 0; j < 2 * kBlocks; ++j) {
      const double* const column = columns + j / 2 * block + l * step + j % 2 * 2;
      cn[j] = _mm_loadu_pd(column);
      bn[j] = _mm_loadu_pd(column + 4);
    }
    ASSEMBLY_RANK1_UNROLL
    for (int i = 0; i < 4; ++i) {
      const __m128d c = _mm_set1_pd(cm[i]);
      const __m128d b = _mm_set1_pd(cm[4 + i]);
      ASSEMBLY_RANK1_UNROLL
      for (int j = 0; j < 2 * kBlocks; ++j) {
        const __m128d difference = _mm_sub_pd(_mm_mul_pd(c, cn[j]), _mm_mul_pd(b, bn[j]));
        sum[i][j] = _mm_add_pd(_mm_mul_pd(difference, w), sum[i][j]);
      }
    }
  }
  ASSEMBLY_RANK1_UNROLL
  for (int i = 0; i < 4; ++i) {
    ASSEMBLY_RANK1_UNROLL
    for (int j = 0; j < 2 * kBlocks; ++j) {
      _mm_storeu_pd(out + i * stride + 2 * j, sum[i][j]);
    }
  }
}

// Rows m0..m0+3 by columns n0..n0+4*kBlocks-1, in registers of four doubles.
template <int kBlocks>
KERNELS_TARGET_AVX2 void tile_avx2(const rank1_upper::Chunk& chunk, Index m0, Index n0, double* out,
                                   Index stride) {
  const Index count = chunk.count;
  const Index step = chunk.item_stride;
  const Index block = chunk.block_stride;
  const double* const rows = chunk.items + m0 / 4 * block;
  const double* const columns = chunk.items + n0 / 4 * block;
  const double* const weights = chunk.weights;
  __m256d sum[4][kBlocks];
  ASSEMBLY_RANK1_UNROLL
  for (int i = 0; i < 4; ++i) {
    ASSEMBLY_RANK1_UNROLL
    for (int j = 0; j < kBlocks; ++j) {
      sum[i][j] = _mm256_loadu_pd(out + i * stride + 4 * j);
    }
  }
  for (Index l = 0; l < count; ++l) {
    const double* const cm = rows + l * step;  // c of the tile's rows, then b
    const __m256d w = _mm256_broadcast_sd(weights + l);
    __m256d cn[kBlocks];
    __m256d bn[kBlocks];
    ASSEMBLY_RANK1_UNROLL
    for (int j = 0; j < kBlocks; ++j) {
      const double* const column = columns + j * block + l * step;
      cn[j] = _mm256_loadu_pd(column);
      bn[j] = _mm256_loadu_pd(column + 4);
    }
    ASSEMBLY_RANK1_UNROLL
    for (int i = 0; i < 4; ++i) {
      const __m256d c = _mm256_broadcast_sd(cm + i);
      const __m256d b = _mm256_broadcast_sd(cm + 4 + i);
      ASSEMBLY_RANK1_UNROLL
      for (int j = 0; j < kBlocks; ++j) {
        const __m256d difference = _mm256_sub_pd(_mm256_mul_pd(c, cn[j]), _mm256_mul_pd(b, bn[j]));
        sum[i][j] = _mm256_add_pd(_mm256_mul_pd(difference, w), sum[i][j]);
      }
    }
  }
  ASSEMBLY_RANK1_UNROLL
  for (int i = 0; i < 4; ++i) {
    ASSEMBLY_RANK1_UNROLL
    for (int j = 0; j < kBlocks; ++j) {
      _mm256_storeu_pd(out + i * stride + 4 * j, sum[i][j]);
    }
  }
}

constexpr rank1_upper::Tiles kBaselineTiles{4, tile_sse2<1>, tile_sse2<1>};
constexpr rank1_upper::Tiles kAvx2Tiles{8, tile_avx2<2>, tile_avx2<1>};

#endif

}  // namespace

Index triplet_rank1_sum_scratch(frame::Path path, Index M, Index T) {
#if ASSEMBLY_RANK1_TILES
  if (path != frame::Path::reference && M > 0 && T > 0) {
    return rank1_upper::scratch_doubles(M, 2, T);
  }
#else
  (void)path;
  (void)T;
#endif
  return 2 * M;
}

void triplet_rank1_sum(frame::Path path, const double* X, Index M, const double* triplets, Index T,
                       const double* weights, double* S, double* scratch) {
  if (M <= 0) {
    return;  // no rows: every triplet adds to no entry
  }
  switch (path) {
#if ASSEMBLY_RANK1_TILES
    case frame::Path::baseline:
    case frame::Path::avx2:
      if (T > 0) {
        const Differences fill{X, M, triplets, weights};
        rank1_upper::sum(M, 2, T, fill, path == frame::Path::avx2 ? kAvx2Tiles : kBaselineTiles, S,
                         scratch);
      }
      return;
#endif
    default:
      triplet_rank1_sum_reference(X, M, triplets, T, weights, S, scratch);
      return;
  }
}

}  // namespace assembly
