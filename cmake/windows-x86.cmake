# Windows x86 (.mexw32): cmake -S . -B build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/windows-x86.cmake
set(KERNELS_MINGW_TRIPLET i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/windows-toolchain.cmake)
