// The host operations every gateway uses: the MEX array and error interface.
//
// Built for GNU Octave or MATLAB this is the host's own <mex.h>. Built for the in-process test
// host (KERNELS_TEST_HOST defined) it is our declarations of the same operations, so that the
// same gateway sources compile against either. Gateways use only operations that both hosts
// offer: mxGetPr, mxGetM, mxGetN, mxGetNumberOfElements, mxIsDouble, mxIsComplex, mxIsSparse,
// mxIsNumeric, mxIsLogical, mxGetScalar, mxCreateDoubleMatrix, mexErrMsgIdAndTxt and
// mexCallMATLAB.
#ifndef FRAME_HOST_H
#define FRAME_HOST_H

#if defined(KERNELS_TEST_HOST)
#include "test_host/host_api.h"
#else
#include <mex.h>
#endif

#endif  // FRAME_HOST_H
