// The main of every GoogleTest program of the Windows x86 build: GoogleTest's own, but for the
// end, where the process is terminated once the results are written, without the runtime's
// exit path. Under Wine, a 32-bit program linked with MinGW's runtime DLLs (libgcc's DWARF-2
// unwinder among them, see test_host/CMakeLists.txt) now and then faults after main has
// returned, while its DLLs are detached: seen about once in fifteen runs of the x86 tests, in
// programs of every kind (a core test, a skipped robustness test), always after their last
// line. Nothing of the kernels runs then; the deliverables link their runtimes statically.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  std::fflush(stdout);
  std::fflush(stderr);
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(result));
  return result;
}
