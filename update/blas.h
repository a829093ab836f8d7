// The six BLAS routines of the metric update, in the reference interface: Fortran names with a
// trailing underscore, every argument passed by address, integers of the width the host's BLAS
// takes.
//
// The integer width is a build choice (KERNELS_BLAS_INT64): a MEX file's BLAS calls bind to the
// BLAS already loaded in the host process, whatever the file was linked against, so it must
// match that BLAS: 32 bits for GNU Octave on Debian, 64 bits for MATLAB.
//
// The routines that take a character argument (the triangle selector) are declared with the
// hidden length argument that a Fortran compiler appends after all other arguments: a BLAS
// compiled from Fortran may rely on the caller having passed it (its stack slot belongs to the
// caller's argument area), and a BLAS written in C ignores a trailing argument it does not
// declare, since the caller removes its own arguments. Passing it is safe with either.
#ifndef UPDATE_BLAS_H
#define UPDATE_BLAS_H

#include <cstddef>
#include <cstdint>

#if !defined(KERNELS_BLAS_INT64)
#error "KERNELS_BLAS_INT64 must be defined to 0 or 1 by the build"
#endif

namespace update {

#if KERNELS_BLAS_INT64
using BlasInt = std::int64_t;
#else
using BlasInt = std::int32_t;
#endif

}  // namespace update

extern "C" {

// y = alpha A x + beta y, A symmetric, one triangle read.
void dsymv_(const char* uplo, const update::BlasInt* n, const double* alpha, const double* a,
            const update::BlasInt* lda, const double* x, const update::BlasInt* incx,
            const double* beta, double* y, const update::BlasInt* incy, std::size_t uplo_length);

// x . y
double ddot_(const update::BlasInt* n, const double* x, const update::BlasInt* incx,
             const double* y, const update::BlasInt* incy);

// A = A + alpha x x', one triangle written.
void dsyr_(const char* uplo, const update::BlasInt* n, const double* alpha, const double* x,
           const update::BlasInt* incx, double* a, const update::BlasInt* lda,
           std::size_t uplo_length);

// A = A + alpha (x y' + y x'), one triangle written.
void dsyr2_(const char* uplo, const update::BlasInt* n, const double* alpha, const double* x,
            const update::BlasInt* incx, const double* y, const update::BlasInt* incy, double* a,
            const update::BlasInt* lda, std::size_t uplo_length);

// x = alpha x
void dscal_(const update::BlasInt* n, const double* alpha, double* x, const update::BlasInt* incx);

// y = alpha x + y
void daxpy_(const update::BlasInt* n, const double* alpha, const double* x,
            const update::BlasInt* incx, double* y, const update::BlasInt* incy);

}  // extern "C"

#endif  // UPDATE_BLAS_H
