// The test host's loader: opens a built deliverable and finds its mexFunction.
#if defined(_WIN32)
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <algorithm>
#include <stdexcept>
#include <string>

#include "test_host/test_host.h"

namespace test_host {
namespace {

using Entry = void (*)(int, mxArray**, int, const mxArray**);

// The platform's loader: LoadLibrary on Windows, dlopen elsewhere.
#if defined(_WIN32)
void* open_library(const std::string& path, std::string& error) {
  std::string windows_path = path;
  // LoadLibrary is documented for paths with backslashes, while the constructor joins its path
  // with a forward slash.
  std::replace(windows_path.begin(), windows_path.end(), '/', '\\');
  HMODULE module = LoadLibraryA(windows_path.c_str());
  if (module == nullptr) {
    error = "LoadLibrary error " + std::to_string(GetLastError());
  }
  return reinterpret_cast<void*>(module);
}
Entry find_entry(void* handle) {
  FARPROC symbol = GetProcAddress(static_cast<HMODULE>(handle), "mexFunction");
  // A missing symbol stays null through both casts, which is what the constructor tests for.
  return reinterpret_cast<Entry>(reinterpret_cast<void (*)()>(symbol));
}
void close_library(void* handle) { FreeLibrary(static_cast<HMODULE>(handle)); }
#else
void* open_library(const std::string& path, std::string& error) {
  // RTLD_NOW resolves every undefined function at once, so a deliverable that needs one the host
  // does not export fails here and not in the middle of a call. RTLD_LOCAL keeps its symbols from
  // resolving references in libraries loaded later.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    // Has to be read before any other dl call, which would clear or replace the text.
    error = dlerror();
  }
  return handle;
}
Entry find_entry(void* handle) { return reinterpret_cast<Entry>(dlsym(handle, "mexFunction")); }
void close_library(void* handle) { dlclose(handle); }
#endif

}  // namespace

Deliverable::Deliverable(const std::string& directory, const std::string& name)
    : handle_(nullptr), entry_(nullptr) {
  const std::string path = directory + "/" + name + KERNELS_MEX_SUFFIX;
  std::string error;
  handle_ = open_library(path, error);
  if (handle_ == nullptr) {
    throw std::runtime_error("test host: cannot open " + path + ": " + error);
  }
  entry_ = find_entry(handle_);
  if (entry_ == nullptr) {
    // The destructor does not run for an object whose constructor throws, so the library has to be
    // closed here.
    close_library(handle_);
    throw std::runtime_error("test host: no mexFunction in " + path);
  }
}

// A pointer obtained from entry() must not be called after this, as its code may be unmapped.
Deliverable::~Deliverable() { close_library(handle_); }

}  // namespace test_host
