// What every fuzzer program does alike: it is run through a link named after the kernel it
// fuzzes, it prints the call of every saved input it is given as a file, and it runs with the
// same sanitizer settings however it is started. Included once by the one source
// of each fuzzer program.
#ifndef FUZZ_FUZZ_PROGRAM_H
#define FUZZ_FUZZ_PROGRAM_H

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

// An allocation of more than 2 GiB fails (returns null), as a huge one fails in a plain build,
// instead of ending the program, so that the kernel's out-of-memory error is reached. A kernel
// may ask for scratch sized by a dimension of an empty input: under AddressSanitizer even an
// allocation it never touches costs an eighth of its size in resident shadow memory, which
// must stay below libFuzzer's limit.
extern "C" const char* __asan_default_options() {
  return "allocator_may_return_null=1:max_allocation_size_mb=2048";
}

namespace fuzz_program {

// The kernel named by the program's link: the file name of argv[0].
inline std::string kernel_name(const char* argv0) {
  return std::filesystem::path(argv0).filename().string();
}

// With KERNELS_FUZZ_LINKS=<folder> set, makes the program's links, <folder>/<kernel> for each of
// `kernels` (its table), each pointing to ../<program>, and exits: the build makes them so, and
// the program's table alone says which kernels it fuzzes.
inline void make_links_if_asked(const char* argv0, const std::vector<std::string>& kernels) {
  const char* folder = std::getenv("KERNELS_FUZZ_LINKS");
  if (folder == nullptr) {
    return;
  }
  namespace fs = std::filesystem;
  std::error_code error;
  fs::remove_all(folder, error);
  fs::create_directories(folder, error);
  const fs::path target = fs::path("..") / fs::path(argv0).filename();
  for (const std::string& kernel : kernels) {
    fs::create_symlink(target, fs::path(folder) / kernel, error);
    if (error) {
      std::fprintf(stderr, "%s: cannot make the link %s/%s: %s\n", argv0, folder, kernel.c_str(),
                   error.message().c_str());
      std::exit(2);
    }
  }
  std::exit(0);
}

// True when libFuzzer is given saved inputs (files) to run once each, rather than corpus
// folders to fuzz from: then the program prints the call each input decodes to.
inline bool runs_saved_inputs(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::error_code error;
    if (argv[i][0] != '-' && std::filesystem::is_regular_file(argv[i], error)) {
      return true;
    }
  }
  return false;
}

}  // namespace fuzz_program

#endif  // FUZZ_FUZZ_PROGRAM_H
