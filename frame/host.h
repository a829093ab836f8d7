// The host operations every gateway uses: the MEX array and error interface.
//
// Built for GNU Octave or MATLAB this is the host's own <mex.h>. Built for the in-process test
// host (KERNELS_TEST_HOST defined) it is our declarations of the same operations
// (frame/host_api.h), so that the same gateway sources compile against either.
#ifndef FRAME_HOST_H
#define FRAME_HOST_H

#if defined(KERNELS_TEST_HOST)
#include "frame/host_api.h"
#else
#include <mex.h>
#endif

#endif  // FRAME_HOST_H
