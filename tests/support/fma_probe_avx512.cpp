// A module with the fused multiply-add forms of AVX-512 (EVEX-encoded, on 512-bit registers,
// under an opmask, with zeroing, a broadcast operand and embedded rounding) and of FMA4, for the
// test that the export check of the deliverables finds each: sixteen in all. Beside them,
// instructions that only look alike (AVX-512 products, sums, an integer multiply-add) that the
// check must not count. Registers 0-7 only, so that it assembles for 32-bit x86 as well.
void fused() {
  __asm__ volatile(
      "vfmadd231pd %%zmm2, %%zmm1, %%zmm0\n\t"
      "vfmadd132pd %%zmm2, %%zmm1, %%zmm0%{%%k1%}\n\t"
      "vfmadd213sd %%xmm2, %%xmm1, %%xmm0%{%%k1%}%{z%}\n\t"
      "vfmsub231pd %%zmm2, %%zmm1, %%zmm0%{%%k1%}\n\t"
      "vfnmadd231pd %%ymm2, %%ymm1, %%ymm0%{%%k1%}\n\t"
      "vfnmsub213pd %%zmm2, %%zmm1, %%zmm0%{%%k2%}%{z%}\n\t"
      "vfmaddsub231pd %%zmm2, %%zmm1, %%zmm0\n\t"
      "vfmsubadd132pd %%zmm2, %%zmm1, %%zmm0%{%%k1%}\n\t"
      "vfmadd231pd (%%esp)%{1to8%}, %%zmm1, %%zmm0\n\t"
      "vfmadd231pd %{rn-sae%}, %%zmm2, %%zmm1, %%zmm0\n\t"
      "vfmadd231ps %%zmm2, %%zmm1, %%zmm0%{%%k1%}\n\t"
      "vfmaddpd %%xmm3, %%xmm2, %%xmm1, %%xmm0\n\t"
      "vfmsubsd %%xmm3, %%xmm2, %%xmm1, %%xmm0\n\t"
      "vfnmaddpd %%ymm3, %%ymm2, %%ymm1, %%ymm0\n\t"
      "vfnmsubss %%xmm3, %%xmm2, %%xmm1, %%xmm0\n\t"
      "vfmaddsubpd %%ymm3, %%ymm2, %%ymm1, %%ymm0\n\t"
      "vmulpd %%zmm2, %%zmm1, %%zmm0%{%%k1%}\n\t"
      "vaddpd %%zmm2, %%zmm1, %%zmm0\n\t"
      "vsubpd %%zmm2, %%zmm1, %%zmm0%{%%k1%}%{z%}\n\t"
      "vmaxpd %%zmm2, %%zmm1, %%zmm0\n\t"
      "vpmaddwd %%zmm2, %%zmm1, %%zmm0\n\t"
      "vblendmpd %%zmm2, %%zmm1, %%zmm0%{%%k1%}\n\t"
      "vfixupimmpd $0, %%zmm2, %%zmm1, %%zmm0\n\t"
      :
      :
      : "memory");
}
