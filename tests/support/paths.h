// The code paths a test takes on this machine.
#ifndef TESTS_SUPPORT_PATHS_H
#define TESTS_SUPPORT_PATHS_H

#include <vector>

#include "frame/dispatch.h"

namespace test_paths {

// Every path this machine runs, the reference first.
inline std::vector<frame::Path> runnable_paths() {
  std::vector<frame::Path> paths;
  for (frame::Path p : frame::kPaths) {
    if (frame::runs(p)) {
      paths.push_back(p);
    }
  }
  return paths;
}

// The paths this machine runs other than the reference: those compared with it.
inline std::vector<frame::Path> fast_paths() {
  std::vector<frame::Path> paths = runnable_paths();
  paths.erase(paths.begin());
  return paths;
}

}  // namespace test_paths

#endif  // TESTS_SUPPORT_PATHS_H
