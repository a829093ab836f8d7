// Windows x86 builds with MinGW (DWARF-2 unwinding): a deliverable catches its own exceptions
// also in a process that has MinGW's libgcc DLL loaded.
//
// A deliverable links libgcc statically, and the frame throws and catches its rejections
// within the deliverable. An unwinder finds a function only in the frame tables registered
// with it. When the deliverable is loaded into a process that already holds libgcc's DLL (a
// host, or any module, built with MinGW's shared runtime), MinGW's start-up code registers the
// deliverable's tables with that DLL instead of its own static libgcc, and its first throw
// would end the process in std::terminate. So at load, when the deliverable's own unwinder does
// not know its code, its tables are registered with that unwinder too, and released at unload.
//
// Included by frame/gateway.cpp alone, so that every build of every kernel has it without a
// source of its own. Nothing in any other build.
#ifndef FRAME_UNWIND_REGISTRATION_H
#define FRAME_UNWIND_REGISTRATION_H

#if defined(__MINGW32__) && defined(__i386__) && !defined(__SEH__) && \
    !defined(__USING_SJLJ_EXCEPTIONS__)

#include <cstdint>
#include <cstring>

extern "C" {
// libgcc's registration and lookup of frame tables, in the unwinder linked into this module.
void __register_frame_info(const void* begin, void* object);
void* __deregister_frame_info(const void* begin);
const void* _Unwind_Find_FDE(void* pc, void* bases);
// The start of this module's image, its DOS header (defined by the linker).
extern char __ImageBase[];
}

namespace frame {
namespace unwind_registration {

// A mark without content among this module's frame tables: the section that holds it holds
// them all, from its start (where MinGW's start-up code puts its own mark) to the end.
__extension__ __attribute__((used, section(".eh_frame"), aligned(4))) const char kMark[] = {};

// The start of the image section that holds kMark, read from the image's PE headers.
inline const char* frame_tables() {
  const char* image = __ImageBase;
  std::int32_t pe_header = 0;  // e_lfanew
  std::memcpy(&pe_header, image + 0x3c, sizeof pe_header);
  const char* file_header = image + pe_header + 4;  // after the "PE\0\0" signature
  std::uint16_t sections = 0;
  std::uint16_t optional_header_size = 0;
  std::memcpy(&sections, file_header + 2, sizeof sections);
  std::memcpy(&optional_header_size, file_header + 16, sizeof optional_header_size);
  const char* section = file_header + 20 + optional_header_size;
  const std::uintptr_t mark = reinterpret_cast<std::uintptr_t>(kMark);
  const std::uintptr_t base = reinterpret_cast<std::uintptr_t>(image);
  for (std::uint16_t i = 0; i < sections; ++i, section += 40) {
    std::uint32_t size = 0;
    std::uint32_t address = 0;
    std::memcpy(&size, section + 8, sizeof size);  // VirtualSize, then VirtualAddress
    std::memcpy(&address, section + 12, sizeof address);
    if (mark >= base + address && mark < base + address + size) {
      return image + address;
    }
  }
  return nullptr;
}

// libgcc's registration record (struct object): a few words, filled in by libgcc.
struct Record {
  void* words[16];
};

struct Registration {
  Registration() {
    void* bases[3];  // struct dwarf_eh_bases
    // The address of a function of this module with frame tables: frame_tables itself.
    void* code = reinterpret_cast<void*>(&frame_tables);
    if (_Unwind_Find_FDE(code, bases) == nullptr) {
      tables = frame_tables();
      if (tables != nullptr) {
        __register_frame_info(tables, &record);
      }
    }
  }
  ~Registration() {
    if (tables != nullptr) {
      __deregister_frame_info(tables);
    }
  }
  Registration(const Registration&) = delete;
  Registration& operator=(const Registration&) = delete;

  const char* tables = nullptr;
  Record record = {};
};

inline Registration registration;

}  // namespace unwind_registration
}  // namespace frame

#endif

#endif  // FRAME_UNWIND_REGISTRATION_H
