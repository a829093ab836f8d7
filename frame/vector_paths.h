// Compiles the fast forms of one source for every instruction set: included, after
//   #define KERNELS_VECTOR_FORMS "folder/some_forms.h"
// inside the namespace of the source's forms, it includes frame/vector_pairs.h and that header
// once into a namespace of each path, with Registers the vocabulary (frame/vector.h) of the path's
// registers: baseline (SSE2 or NEON, plain doubles where the build has neither), avx2 (compiled
// for AVX2 between KERNELS_BEGIN_AVX2 and KERNELS_END_AVX2, so that no helper passes the path's
// registers to another without the path's target) and avx512 (likewise, for AVX-512). Off x86,
// avx2 and avx512 name baseline. A core's table of forms (frame::Forms) then names
// baseline::form<baseline::Registers>, avx2::form<avx2::Registers> and
// avx512::form<avx512::Registers>, or, for a form that does not pay or does not fit 8 lanes,
// the AVX2 one on the avx512 path.
//
// Adding an instruction set: its vocabulary header, a namespace here, and its entry in each
// table. The one vector set that every target of a processor has (as NEON on aarch64) needs its
// vocabulary header alone, as the baseline path's Registers there.
//
// No include guard, as every source with fast forms includes this header into the namespace of
// its forms; the forms header has none either. The source includes frame/vector.h first, at file
// scope, with what its forms need.
#ifndef FRAME_VECTOR_H
#error "frame/vector.h is included at file scope before frame/vector_paths.h"
#endif
#ifndef KERNELS_VECTOR_FORMS
#error "KERNELS_VECTOR_FORMS names the forms to compile for every path"
#endif

namespace baseline {
#if KERNELS_SSE2
using Registers = frame::Sse2;
#elif KERNELS_NEON
using Registers = frame::Neon;
#else
using Registers = frame::Scalar;
#endif
#include "frame/vector_pairs.h"
#include KERNELS_VECTOR_FORMS
}  // namespace baseline

#if KERNELS_X86
KERNELS_BEGIN_AVX2
namespace avx2 {
using Registers = frame::Avx2;
#include "frame/vector_pairs.h"
#include KERNELS_VECTOR_FORMS
}  // namespace avx2
KERNELS_END_AVX2

KERNELS_BEGIN_AVX512
namespace avx512 {
using Registers = frame::Avx512;
#include "frame/vector_pairs.h"
#include KERNELS_VECTOR_FORMS
}  // namespace avx512
KERNELS_END_AVX512
#else
namespace avx2 = baseline;
namespace avx512 = baseline;
#endif

#undef KERNELS_VECTOR_FORMS
