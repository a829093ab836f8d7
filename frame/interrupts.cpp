#include "frame/interrupts.h"

#include <csignal>
#include <cstdint>

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>
#else
#include <dlfcn.h>
#endif

namespace frame {
namespace {

// What the host offers to tell a pending interrupt. Neither is linked: a deliverable must load
// in either host, and in a process without both.
//   MATLAB: bool utIsInterruptPending(void), exported by its libut.
//   Octave: sig_atomic_t octave_interrupt_state, exported by liboctave: above 0 while an
//   interrupt is pending, 0 without one, below 0 while Octave handles it. A SIGINT during a
//   call sets it (and octave_signal_caught, which other signals set too) from Octave's signal
//   handler, and nothing clears it until Octave's own error handling runs after the call.
struct HostInterrupts {
  bool (*query)();
  const volatile std::sig_atomic_t* state;
};

// The address of the exported symbol `name` in any module of this process, or null.
#if defined(_WIN32)
std::uintptr_t find_symbol(const char* name) {
  HMODULE modules[1024];
  DWORD bytes = 0;
  if (!K32EnumProcessModules(GetCurrentProcess(), modules, sizeof modules, &bytes)) {
    return 0;
  }
  const DWORD count = bytes / sizeof(HMODULE) < 1024 ? bytes / sizeof(HMODULE) : 1024;
  for (DWORD i = 0; i < count; ++i) {
    if (const FARPROC symbol = GetProcAddress(modules[i], name)) {
      return reinterpret_cast<std::uintptr_t>(symbol);
    }
  }
  return 0;
}
#else
std::uintptr_t find_symbol(const char* name) {
  return reinterpret_cast<std::uintptr_t>(dlsym(RTLD_DEFAULT, name));
}
#endif

HostInterrupts find_host_interrupts() {
  HostInterrupts host{nullptr, nullptr};
  if (const std::uintptr_t query = find_symbol("utIsInterruptPending")) {
    host.query = reinterpret_cast<bool (*)()>(query);
  } else if (const std::uintptr_t state = find_symbol("octave_interrupt_state")) {
    host.state = reinterpret_cast<const volatile std::sig_atomic_t*>(state);
  }
  return host;
}

}  // namespace

bool interrupt_pending() {
  static const HostInterrupts host = find_host_interrupts();
  if (host.query != nullptr) {
    return host.query();
  }
  return host.state != nullptr && *host.state > 0;
}

void stop_if_interrupted() {
  if (interrupt_pending()) {
    throw Interrupted();
  }
}

}  // namespace frame
