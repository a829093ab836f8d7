// The code paths a core offers, by name only: what a core's header needs to take a path
// argument. Which paths this process runs, and how a core picks its form for a path, are in
// frame/dispatch.h.
#ifndef FRAME_PATH_H
#define FRAME_PATH_H

namespace frame {

enum class Path {
  reference,  // the plain loop, the form every other path is tested against
  baseline,   // the fast form for any x86-64 (SSE2) or aarch64 (NEON), plain doubles elsewhere
  avx2,       // the fast form with 256-bit registers
  avx512,     // the fast form with 512-bit registers (AVX-512F, DQ and VL)
};

// Every path, in order of preference from the slowest; a table of forms (frame::Forms) holds
// one form per path in this order.
constexpr Path kPaths[] = {Path::reference, Path::baseline, Path::avx2, Path::avx512};
constexpr int kPathCount = static_cast<int>(sizeof kPaths / sizeof kPaths[0]);

constexpr const char* path_name(Path path) {
  return path == Path::reference  ? "reference"
         : path == Path::baseline ? "baseline"
         : path == Path::avx2     ? "avx2"
                                  : "avx512";
}

}  // namespace frame

#endif  // FRAME_PATH_H
