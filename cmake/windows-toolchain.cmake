# Cross-building the kernels for Windows with Debian's mingw-w64 compilers of the win32 thread
# model, shared by windows-x64.cmake and windows-x86.cmake, which set KERNELS_MINGW_TRIPLET
# first. The tests run under Wine (tests/wine_run.sh).
set(CMAKE_SYSTEM_NAME Windows)

# The win32 thread-model compilers first: their C++ runtime needs no thread library of its own,
# so a deliverable linked with the static runtimes imports nothing but the system's DLLs.
find_program(CMAKE_C_COMPILER NAMES ${KERNELS_MINGW_TRIPLET}-gcc-win32 ${KERNELS_MINGW_TRIPLET}-gcc
  REQUIRED)
find_program(CMAKE_CXX_COMPILER
  NAMES ${KERNELS_MINGW_TRIPLET}-g++-win32 ${KERNELS_MINGW_TRIPLET}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${KERNELS_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${KERNELS_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# No Octave for Windows here: the Windows builds are the test host's.
set(KERNELS_OCTAVE OFF CACHE BOOL "Build the kernels for GNU Octave (needs mkoctfile)")
