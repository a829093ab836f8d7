# Build rules shared by every kernel: compiler flags, the two hosts, and the deliverables.

# Flags for everything compiled here. The kernels' results are fixed to the last bit by their
# order of operations: no contraction into fused multiply-add, no fast-math reassociation, and
# a baseline x86-64 target so that no wider instruction set changes what the compiler emits.
add_library(kernels_flags INTERFACE)
target_include_directories(kernels_flags INTERFACE ${PROJECT_SOURCE_DIR})
target_compile_options(kernels_flags INTERFACE
  -ffp-contract=off -fno-fast-math
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  target_compile_options(kernels_flags INTERFACE -march=x86-64 -mtune=generic)
endif()
# Windows (MinGW). 32-bit code computes in SSE2 registers as 64-bit code does, not in the x87
# unit's 80-bit ones; the conversions between doubles and 64-bit integers, which still pass
# through the x87 unit there, are rounded to double wherever a variable holds them
# (-ffloat-store); and the stack is realigned wherever vectors are kept on it (a 32-bit host
# may call with 4-byte alignment). Aligned vector moves are encoded as unaligned ones: GCC does
# not align the stack to 32 bytes on Windows x64 (GCC bug 54412), so a spilled 256-bit value may
# lie where an aligned move faults. printf-style formatting is MinGW's own, as C99 defines it
# ("1e-05", not msvcrt's "1e-005"), so that messages read as on Linux.
if(WIN32 AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(kernels_flags INTERFACE -Wa,-muse-unaligned-vector-move)
  target_compile_definitions(kernels_flags INTERFACE __USE_MINGW_ANSI_STDIO=1)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    target_compile_options(kernels_flags INTERFACE -msse2 -mfpmath=sse -ffloat-store -mstackrealign)
  endif()
endif()
if(KERNELS_WERROR)
  target_compile_options(kernels_flags INTERFACE -Werror)
endif()
if(KERNELS_SANITIZE)
  set(KERNELS_SANITIZER_FLAGS
    -fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all
    -fno-omit-frame-pointer)
  target_compile_options(kernels_flags INTERFACE ${KERNELS_SANITIZER_FLAGS})
  target_link_options(kernels_flags INTERFACE ${KERNELS_SANITIZER_FLAGS})
endif()

# A core operation: plain column-major arrays, no host types, called directly by the C++ tests
# and benchmarks. The deliverables compile their sources themselves, as kernels.list names them.
function(kernels_add_core name)
  add_library(${name} STATIC ${ARGN})
  target_link_libraries(${name} PUBLIC kernels_flags)
endfunction()

# GNU Octave as host: its own mex.h and libraries, found through mkoctfile.
if(KERNELS_OCTAVE)
  find_program(KERNELS_MKOCTFILE mkoctfile REQUIRED)
  execute_process(COMMAND ${KERNELS_MKOCTFILE} -p INCFLAGS
    OUTPUT_VARIABLE octave_incflags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${KERNELS_MKOCTFILE} -p OCTLIBDIR
    OUTPUT_VARIABLE octave_libdir OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(octave_incflags UNIX_COMMAND "${octave_incflags}")
  set(octave_include_dirs)
  foreach(flag IN LISTS octave_incflags)
    if(flag MATCHES "^-I(.+)$")
      list(APPEND octave_include_dirs ${CMAKE_MATCH_1})
    endif()
  endforeach()
  add_library(kernels_octave_host INTERFACE)
  target_include_directories(kernels_octave_host SYSTEM INTERFACE ${octave_include_dirs})
  target_link_directories(kernels_octave_host INTERFACE ${octave_libdir})
  target_link_libraries(kernels_octave_host INTERFACE octinterp octave)
endif()

# kernels.list: the kernels, the platforms each is delivered for, the libraries each needs
# beyond the host's and their sources. This build's platform is linux on every system but
# Windows, where it is win64 or win32 by the pointer width. Each kernel listed for it is built
# from its listed sources and frame/gateway.cpp (kernels_add_listed_deliverables). A Windows
# build, which has only the test host, also builds every other kernel that needs no library
# (all but the BLAS one), so that all gateway tests run there too.
set(KERNELS_LIST_FILE ${PROJECT_SOURCE_DIR}/kernels.list)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${KERNELS_LIST_FILE})
if(WIN32 AND CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(KERNELS_PLATFORM win64)
  set(KERNELS_MEX_SUFFIX .mexw64)
elseif(WIN32)
  set(KERNELS_PLATFORM win32)
  set(KERNELS_MEX_SUFFIX .mexw32)
else()
  set(KERNELS_PLATFORM linux)
  set(KERNELS_MEX_SUFFIX .mex)
endif()
set(KERNELS_LISTED)
file(STRINGS ${KERNELS_LIST_FILE} kernels_list_lines)
foreach(line IN LISTS kernels_list_lines)
  string(STRIP "${line}" line)
  if(line STREQUAL "" OR line MATCHES "^#")
    continue()
  endif()
  string(REGEX REPLACE "[ \t]+" ";" fields "${line}")
  list(LENGTH fields field_count)
  if(field_count LESS 4)
    message(FATAL_ERROR "kernels.list: a name, platforms, libraries and sources expected: ${line}")
  endif()
  list(POP_FRONT fields name platforms libraries)
  string(REPLACE "," ";" platforms "${platforms}")
  foreach(platform IN LISTS platforms)
    if(NOT platform MATCHES "^(linux|win64|win32)$")
      message(FATAL_ERROR "kernels.list: ${name}: unknown platform ${platform}")
    endif()
  endforeach()
  if(NOT libraries MATCHES "^(-|blas)$")
    message(FATAL_ERROR "kernels.list: ${name}: unknown libraries ${libraries}")
  endif()
  set(sources)
  foreach(source IN LISTS fields)
    if(NOT EXISTS ${PROJECT_SOURCE_DIR}/${source})
      message(FATAL_ERROR "kernels.list: ${name}: no source ${source}")
    endif()
    list(APPEND sources ${PROJECT_SOURCE_DIR}/${source})
  endforeach()
  list(GET fields 0 gateway)
  get_filename_component(folder ${gateway} DIRECTORY)
  list(APPEND KERNELS_LISTED ${name})
  set(KERNELS_LIST_${name}_PLATFORMS ${platforms})
  set(KERNELS_LIST_${name}_LIBRARIES ${libraries})
  set(KERNELS_LIST_${name}_SOURCES ${sources})
  set(KERNELS_LIST_${name}_FOLDER ${folder})
endforeach()

# Sets `result` to whether kernel `name` of kernels.list is built here.
function(kernels_built_here name result)
  if(NOT name IN_LIST KERNELS_LISTED)
    message(FATAL_ERROR "${name} is not in kernels.list")
  endif()
  if(KERNELS_PLATFORM IN_LIST KERNELS_LIST_${name}_PLATFORMS OR
     (WIN32 AND KERNELS_LIST_${name}_LIBRARIES STREQUAL "-"))
    set(${result} ON PARENT_SCOPE)
  else()
    set(${result} OFF PARENT_SCOPE)
  endif()
endfunction()

# One shared library of deliverable `name` for `host` (octave or test_host), in `directory`:
# exports mexFunction alone (under the symbol version node MEX on Linux), named <name>.mex on
# Linux, <name>.mexw64 or <name>.mexw32 on Windows, where it links the C and C++ runtimes
# statically: a MATLAB or Octave user has no MinGW runtime DLLs.
function(kernels_add_module target name host directory)
  cmake_parse_arguments(arg "" "" "SOURCES;LIBS;DEFINITIONS" ${ARGN})
  add_library(${target} MODULE ${arg_SOURCES})
  target_link_libraries(${target} PRIVATE kernels_frame_${host} ${arg_LIBS})
  target_compile_definitions(${target} PRIVATE ${arg_DEFINITIONS})
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME ${name} PREFIX "" SUFFIX ${KERNELS_MEX_SUFFIX}
    LIBRARY_OUTPUT_DIRECTORY ${directory}
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  if(WIN32)
    target_link_options(${target} PRIVATE -static-libgcc -static-libstdc++)
  else()
    set_target_properties(${target} PROPERTIES
      LINK_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/mexfunction.map)
    target_link_options(${target} PRIVATE
      -Wl,--version-script=${PROJECT_SOURCE_DIR}/cmake/mexfunction.map)
    if(NOT KERNELS_SANITIZE)
      target_link_options(${target} PRIVATE -Wl,--no-undefined)
    endif()
  endif()
endfunction()

# The deliverables whose gateway lies in the calling folder, each built from its sources in
# kernels.list for each host: Octave's in build/octave/<name>.mex, the test host's in
# build/test_host/<name>.mex (.mexw64, .mexw32 on Windows).
#   kernels_add_listed_deliverables([OCTAVE_LIBS libraries...] [OCTAVE_DEFINITIONS defs...]
#                                   [TEST_HOST_LIBS libraries...] [TEST_HOST_DEFINITIONS defs...])
# The libraries and definitions of a host go into that host's builds only (for example the BLAS
# each host's build links against). Each kernel built is added to the global property
# KERNELS_DELIVERABLES.
function(kernels_add_listed_deliverables)
  cmake_parse_arguments(arg "" ""
    "OCTAVE_LIBS;OCTAVE_DEFINITIONS;TEST_HOST_LIBS;TEST_HOST_DEFINITIONS" ${ARGN})
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(hosts)
  if(KERNELS_OCTAVE)
    list(APPEND hosts octave)
  endif()
  if(KERNELS_TESTS)
    list(APPEND hosts test_host)
  endif()
  foreach(name IN LISTS KERNELS_LISTED)
    if(NOT KERNELS_LIST_${name}_FOLDER STREQUAL folder)
      continue()
    endif()
    kernels_built_here(${name} built)
    if(NOT built)
      continue()
    endif()
    foreach(host IN LISTS hosts)
      if(host STREQUAL "octave")
        set(host_libs ${arg_OCTAVE_LIBS})
        set(host_definitions ${arg_OCTAVE_DEFINITIONS})
      else()
        set(host_libs ${arg_TEST_HOST_LIBS})
        set(host_definitions ${arg_TEST_HOST_DEFINITIONS})
      endif()
      kernels_add_module(${name}_${host} ${name} ${host} ${PROJECT_BINARY_DIR}/${host}
        SOURCES ${KERNELS_LIST_${name}_SOURCES} LIBS ${host_libs}
        DEFINITIONS ${host_definitions})
    endforeach()
    set_property(GLOBAL APPEND PROPERTY KERNELS_DELIVERABLES ${name})
  endforeach()
endfunction()

# A further test-host build of a deliverable, from its listed sources with other libraries and
# definitions than its main build (for example for another BLAS integer width), for the tests.
#   kernels_add_test_host_variant(name VARIANT variant LIBS libraries... DEFINITIONS defs...)
# Target <name>_test_host_<variant>, file build/test_host/<variant>/<name>.mex. Its target name
# is added to the global property KERNELS_TEST_HOST_VARIANTS. Nothing when KERNELS_TESTS is off.
function(kernels_add_test_host_variant name)
  cmake_parse_arguments(arg "" "VARIANT" "LIBS;DEFINITIONS" ${ARGN})
  if(NOT KERNELS_TESTS)
    return()
  endif()
  set(target ${name}_test_host_${arg_VARIANT})
  kernels_add_module(${target} ${name} test_host ${PROJECT_BINARY_DIR}/test_host/${arg_VARIANT}
    SOURCES ${KERNELS_LIST_${name}_SOURCES} LIBS ${arg_LIBS} DEFINITIONS ${arg_DEFINITIONS})
  set_property(GLOBAL APPEND PROPERTY KERNELS_TEST_HOST_VARIANTS ${target})
endfunction()
