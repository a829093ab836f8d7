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

# A core operation: plain column-major arrays, no host types, linked into deliverables and
# called directly by the C++ tests.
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

# One shared library of deliverable `name` for `host` (octave or test_host), in `directory`:
# exports mexFunction alone, under the symbol version node MEX.
function(kernels_add_module target name host directory)
  cmake_parse_arguments(arg "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${target} MODULE ${arg_SOURCES})
  target_link_libraries(${target} PRIVATE kernels_frame_${host} ${arg_LIBS})
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME ${name} PREFIX "" SUFFIX ".mex"
    LIBRARY_OUTPUT_DIRECTORY ${directory}
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
    LINK_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/mexfunction.map)
  target_link_options(${target} PRIVATE
    -Wl,--version-script=${PROJECT_SOURCE_DIR}/cmake/mexfunction.map)
  if(NOT KERNELS_SANITIZE)
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
endfunction()

# One deliverable, built for each host from the same sources: a shared library that exports
# mexFunction alone, under the symbol version node MEX.
#   kernels_add_deliverable(name SOURCES gateway.cpp... LIBS core-libraries...
#                           [OCTAVE_LIBS libraries...] [TEST_HOST_LIBS libraries...])
# OCTAVE_LIBS and TEST_HOST_LIBS are linked into that host's build only, after LIBS (for
# example the BLAS each host's build links against).
# Octave's lands in build/octave/<name>.mex, the test host's in build/test_host/<name>.mex.
function(kernels_add_deliverable name)
  cmake_parse_arguments(arg "" "" "SOURCES;LIBS;OCTAVE_LIBS;TEST_HOST_LIBS" ${ARGN})
  set(hosts)
  if(KERNELS_OCTAVE)
    list(APPEND hosts octave)
  endif()
  if(KERNELS_TESTS)
    list(APPEND hosts test_host)
  endif()
  foreach(host IN LISTS hosts)
    if(host STREQUAL "octave")
      set(host_libs ${arg_OCTAVE_LIBS})
    else()
      set(host_libs ${arg_TEST_HOST_LIBS})
    endif()
    kernels_add_module(${name}_${host} ${name} ${host} ${PROJECT_BINARY_DIR}/${host}
      SOURCES ${arg_SOURCES} LIBS ${arg_LIBS} ${host_libs})
  endforeach()
  set_property(GLOBAL APPEND PROPERTY KERNELS_DELIVERABLES ${name})
endfunction()

# A further test-host build of a deliverable, from other libraries than its main build (for
# example a core compiled for another BLAS integer width and that BLAS), for the tests only.
#   kernels_add_test_host_variant(name VARIANT variant SOURCES gateway.cpp... LIBS libraries...)
# Target <name>_test_host_<variant>, file build/test_host/<variant>/<name>.mex. Its target name
# is added to the global property KERNELS_TEST_HOST_VARIANTS. Nothing when KERNELS_TESTS is off.
function(kernels_add_test_host_variant name)
  cmake_parse_arguments(arg "" "VARIANT" "SOURCES;LIBS" ${ARGN})
  if(NOT KERNELS_TESTS)
    return()
  endif()
  set(target ${name}_test_host_${arg_VARIANT})
  kernels_add_module(${target} ${name} test_host ${PROJECT_BINARY_DIR}/test_host/${arg_VARIANT}
    SOURCES ${arg_SOURCES} LIBS ${arg_LIBS})
  set_property(GLOBAL APPEND PROPERTY KERNELS_TEST_HOST_VARIANTS ${target})
endfunction()
