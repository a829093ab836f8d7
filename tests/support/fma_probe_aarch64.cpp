// A module with every fused multiply-add form of 64-bit Arm, for the test that the export check
// of the deliverables finds each: the scalar forms, the Advanced SIMD ones (vector and by
// element) and the scalable vector ones, seventeen in all. Beside them, instructions that only
// look alike (a product, a negated product, a sum, a maximum) that the check must not count.
void fused() {
  __asm__ volatile(
      "fmadd d0, d1, d2, d3\n\t"
      "fmsub d0, d1, d2, d3\n\t"
      "fnmadd d0, d1, d2, d3\n\t"
      "fnmsub s0, s1, s2, s3\n\t"
      "fmla v0.2d, v1.2d, v2.2d\n\t"
      "fmla v0.2d, v1.2d, v2.d[1]\n\t"
      "fmla d0, d1, v2.d[1]\n\t"
      "fmls v0.4s, v1.4s, v2.4s\n\t"
      "fmls v0.2d, v1.2d, v2.d[0]\n\t"
      ".arch_extension sve\n\t"
      "fmla z0.d, p0/m, z1.d, z2.d\n\t"
      "fmls z0.d, p0/m, z1.d, z2.d\n\t"
      "fmad z0.d, p0/m, z1.d, z2.d\n\t"
      "fmsb z0.d, p0/m, z1.d, z2.d\n\t"
      "fnmla z0.d, p0/m, z1.d, z2.d\n\t"
      "fnmls z0.d, p0/m, z1.d, z2.d\n\t"
      "fnmad z0.d, p0/m, z1.d, z2.d\n\t"
      "fnmsb z0.d, p0/m, z1.d, z2.d\n\t"
      "fmul d0, d1, d2\n\t"
      "fnmul d0, d1, d2\n\t"
      "fmulx v0.2d, v1.2d, v2.2d\n\t"
      "fadd v0.2d, v1.2d, v2.2d\n\t"
      "fmaxnm d0, d1, d2\n\t"
      "fminnmv s0, v1.4s\n\t"
      "fmov d0, d1\n\t" ::
          : "v0", "memory");
}
