// Our declarations of the host operations the gateways use, with the signatures a MEX host
// offers, so that the same gateway sources compile against a real host's <mex.h> and against
// these. The in-process test host (test_host/) implements them; frame/host.h takes this file
// when building for it.
//
// Gateways use only operations that both kinds of host offer, and only those declared here.
// mwSize is unsigned here, as on MATLAB, while Octave's is a signed 64-bit integer: building the
// gateways for both hosts keeps them correct for either.
#ifndef FRAME_HOST_API_H
#define FRAME_HOST_API_H

#include <cstddef>

extern "C" {

typedef struct test_host_array mxArray;
typedef std::size_t mwSize;

typedef enum {
  mxUNKNOWN_CLASS = 0,
  mxCELL_CLASS = 1,
  mxSTRUCT_CLASS = 2,
  mxLOGICAL_CLASS = 3,
  mxCHAR_CLASS = 4,
  mxDOUBLE_CLASS = 6,
  mxSINGLE_CLASS = 7,
  mxINT8_CLASS = 8,
  mxUINT8_CLASS = 9,
  mxINT16_CLASS = 10,
  mxUINT16_CLASS = 11,
  mxINT32_CLASS = 12,
  mxUINT32_CLASS = 13,
  mxINT64_CLASS = 14,
  mxUINT64_CLASS = 15
} mxClassID;

typedef enum { mxREAL = 0, mxCOMPLEX = 1 } mxComplexity;

// Arrays.
bool mxIsDouble(const mxArray* array);
bool mxIsComplex(const mxArray* array);
bool mxIsSparse(const mxArray* array);
bool mxIsNumeric(const mxArray* array);
bool mxIsLogical(const mxArray* array);
std::size_t mxGetM(const mxArray* array);
std::size_t mxGetN(const mxArray* array);
std::size_t mxGetNumberOfElements(const mxArray* array);
double* mxGetPr(const mxArray* array);
double mxGetScalar(const mxArray* array);
mxArray* mxCreateDoubleMatrix(mwSize rows, mwSize cols, mxComplexity complexity);

// Errors and warnings, their texts formatted as printf formats them. The error call never
// returns to the caller; a warning is reported and the call goes on.
void mexErrMsgIdAndTxt(const char* identifier, const char* format, ...);
void mexWarnMsgIdAndTxt(const char* identifier, const char* format, ...);

// Calls the host's function `name`.
int mexCallMATLAB(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[], const char* name);

// The entry point every deliverable exports.
void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);
}

#endif  // FRAME_HOST_API_H
