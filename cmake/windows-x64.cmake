# Windows x64 (.mexw64): cmake -S . -B build-win64 -DCMAKE_TOOLCHAIN_FILE=cmake/windows-x64.cmake
set(KERNELS_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/windows-toolchain.cmake)
