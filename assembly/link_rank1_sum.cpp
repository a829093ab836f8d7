#include "assembly/link_rank1_sum.h"

#include "assembly/rank1_upper.h"

namespace assembly {

namespace {

using frame::Index;

void link_rank1_sum_reference(const double* X, Index M, const double* pairs, Index K,
                              const double* weights, double* S, double* scratch) {
  double* const b = scratch;
  for (Index t = 0; t < K; ++t) {
    const Index p = frame::shifted_position(pairs[2 * t]);
    const Index q = frame::shifted_position(pairs[2 * t + 1]);
    const double* const first = X + p * M;
    const double* const second = X + q * M;
    for (Index r = 0; r < M; ++r) {
      b[r] = first[r] - second[r];
    }
    const double v = weights[frame::one_based_position(pairs[2 * t])];
    for (Index m = 0; m < M; ++m) {
      double* const row = S + m * M;
      const double bm = b[m];
      for (Index n = 0; n < M; ++n) {
        row[n] = ((bm * b[n]) * v) + row[n];
      }
    }
  }
}

#if ASSEMBLY_RANK1_TILES

// The chunk's items: b (first minus second), and v.
struct Differences {
  const double* X;
  Index M;
  const double* pairs;
  const double* weights;

  void operator()(const rank1_upper::Chunk& chunk, Index first_pair, double* items,
                  double* v) const {
    for (Index l = 0; l < chunk.count; ++l) {
      const Index t = first_pair + l;
      const double* const first = X + frame::shifted_position(pairs[2 * t]) * M;
      const double* const second = X + frame::shifted_position(pairs[2 * t + 1]) * M;
      rank1_upper::put_vector(chunk, M, 0, l, items, [&](Index r) { return first[r] - second[r]; });
      v[l] = weights[frame::one_based_position(pairs[2 * t])];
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
    const double* const bm = rows + l * step;
    const __m128d v = _mm_set1_pd(weights[l]);
    __m128d bn[2 * kBlocks];
    ASSEMBLY_RANK1_UNROLL
    for (int j = 0; j < 2 * kBlocks; ++j) {
      bn[j] = _mm_loadu_pd(columns + j / 2 * block + l * step + j % 2 * 2);
    }
    ASSEMBLY_RANK1_UNROLL
    for (int i = 0; i < 4; ++i) {
      const __m128d b = _mm_set1_pd(bm[i]);
      ASSEMBLY_RANK1_UNROLL
      for (int j = 0; j < 2 * kBlocks; ++j) {
        sum[i][j] = _mm_add_pd(_mm_mul_pd(_mm_mul_pd(b, bn[j]), v), sum[i][j]);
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
    const double* const bm = rows + l * step;
    const __m256d v = _mm256_broadcast_sd(weights + l);
    __m256d bn[kBlocks];
    ASSEMBLY_RANK1_UNROLL
    for (int j = 0; j < kBlocks; ++j) {
      bn[j] = _mm256_loadu_pd(columns + j * block + l * step);
    }
    ASSEMBLY_RANK1_UNROLL
    for (int i = 0; i < 4; ++i) {
      const __m256d b = _mm256_broadcast_sd(bm + i);
      ASSEMBLY_RANK1_UNROLL
      for (int j = 0; j < kBlocks; ++j) {
        sum[i][j] = _mm256_add_pd(_mm256_mul_pd(_mm256_mul_pd(b, bn[j]), v), sum[i][j]);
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

Index link_rank1_sum_scratch(frame::Path path, Index M, Index K) {
#if ASSEMBLY_RANK1_TILES
  if (path != frame::Path::reference && M > 0 && K > 0) {
    return rank1_upper::scratch_doubles(M, 1, K);
  }
#else
  (void)path;
  (void)K;
#endif
  return M;
}

void link_rank1_sum(frame::Path path, const double* X, Index M, const double* pairs, Index K,
                    const double* weights, double* S, double* scratch) {
  if (M <= 0) {
    return;  // no rows: every pair adds to no entry
  }
  switch (path) {
#if ASSEMBLY_RANK1_TILES
    case frame::Path::baseline:
    case frame::Path::avx2:
      if (K > 0) {
        const Differences fill{X, M, pairs, weights};
        rank1_upper::sum(M, 1, K, fill, path == frame::Path::avx2 ? kAvx2Tiles : kBaselineTiles, S,
                         scratch);
      }
      return;
#endif
    default:
      link_rank1_sum_reference(X, M, pairs, K, weights, S, scratch);
      return;
  }
}

}  // namespace assembly
