# Build rules shared by every kernel: compiler flags, the two hosts, and the deliverables.

# The system and processor words of flags.list for this build.
if(WIN32)
  set(KERNELS_SYSTEM windows)
elseif(APPLE)
  set(KERNELS_SYSTEM macos)
else()
  set(KERNELS_SYSTEM linux)
endif()
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  set(KERNELS_PROCESSOR x86_64)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(i[3-6]86|x86)$")
  set(KERNELS_PROCESSOR x86)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64|ARM64)$")
  set(KERNELS_PROCESSOR aarch64)
else()
  set(KERNELS_PROCESSOR ${CMAKE_SYSTEM_PROCESSOR})
endif()

# flags.list: sets KERNELS_FLAGS_<use> to the flags of each use that apply to this build.
set(KERNELS_FLAGS_FILE ${PROJECT_SOURCE_DIR}/flags.list)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${KERNELS_FLAGS_FILE})
file(STRINGS ${KERNELS_FLAGS_FILE} kernels_flags_lines)
foreach(use standard optimize compile module link msvc)
  set(KERNELS_FLAGS_${use})
endforeach()
foreach(line IN LISTS kernels_flags_lines)
  string(STRIP "${line}" line)
  if(line STREQUAL "" OR line MATCHES "^#")
    continue()
  endif()
  string(REPLACE "{root}" "${PROJECT_SOURCE_DIR}" line "${line}")
  string(REGEX REPLACE "[ \t]+" ";" fields "${line}")
  list(POP_FRONT fields use conditions)
  if(NOT use MATCHES "^(standard|optimize|compile|module|link|msvc)$" OR NOT fields)
    message(FATAL_ERROR "flags.list: a use, conditions and flags expected: ${line}")
  endif()
  string(REPLACE "," ";" conditions "${conditions}")
  set(applies ON)
  foreach(condition IN LISTS conditions)
    if(NOT condition MATCHES "^(any|linux|macos|windows|x86_64|x86|aarch64)$")
      message(FATAL_ERROR "flags.list: unknown condition ${condition}: ${line}")
    endif()
    if(NOT condition MATCHES "^(any|${KERNELS_SYSTEM}|${KERNELS_PROCESSOR})$")
      set(applies OFF)
    endif()
  endforeach()
  if(applies)
    list(APPEND KERNELS_FLAGS_${use} ${fields})
  endif()
endforeach()
if(NOT KERNELS_FLAGS_standard MATCHES "^-std=c\\+\\+([0-9]+)$")
  message(FATAL_ERROR "flags.list: one standard -std=c++NN expected, not ${KERNELS_FLAGS_standard}")
endif()
set(CMAKE_CXX_STANDARD ${CMAKE_MATCH_1})
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)

# Flags for everything compiled here: those of flags.list (the build type gives the
# optimization), and the warnings.
add_library(kernels_flags INTERFACE)
target_include_directories(kernels_flags INTERFACE ${PROJECT_SOURCE_DIR})
target_compile_options(kernels_flags INTERFACE ${KERNELS_FLAGS_compile}
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion)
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
# Windows, where it is win64 or win32 by the pointer width. A Windows build, which has only the
# test host, also builds every other kernel that needs no library (all but the BLAS one), so
# that all gateway tests run there too. Every frame/*.cpp is part of every kernel.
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
# KERNELS_LISTED: the kernels in the order listed; KERNELS_FOLDERS: the folders of their
# gateways; for each kernel KERNELS_LIST_<name>_{PLATFORMS,LIBRARIES,SOURCES,FOLDER}.
set(KERNELS_LISTED)
set(KERNELS_FOLDERS)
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
  if(name IN_LIST KERNELS_LISTED)
    message(FATAL_ERROR "kernels.list: ${name} listed twice")
  endif()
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
    list(APPEND sources ${source})
  endforeach()
  list(GET fields 0 gateway)
  get_filename_component(folder ${gateway} DIRECTORY)
  list(APPEND KERNELS_LISTED ${name})
  if(NOT folder IN_LIST KERNELS_FOLDERS)
    list(APPEND KERNELS_FOLDERS ${folder})
    set(KERNELS_FOLDER_${folder}_LIBRARIES ${libraries})
  elseif(NOT KERNELS_FOLDER_${folder}_LIBRARIES STREQUAL libraries)
    message(FATAL_ERROR "kernels.list: ${name}: the kernels of ${folder} need the same libraries")
  endif()
  set(KERNELS_LIST_${name}_PLATFORMS ${platforms})
  set(KERNELS_LIST_${name}_LIBRARIES ${libraries})
  set(KERNELS_LIST_${name}_SOURCES ${sources})
  set(KERNELS_LIST_${name}_FOLDER ${folder})
endforeach()
file(GLOB KERNELS_FRAME_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/frame/*.cpp)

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
# Linux, <name>.mexw64 or <name>.mexw32 on Windows, built with the module and link flags of
# flags.list.
function(kernels_add_module target name host directory)
  cmake_parse_arguments(arg "" "" "SOURCES;LIBS;DEFINITIONS" ${ARGN})
  list(TRANSFORM arg_SOURCES PREPEND ${PROJECT_SOURCE_DIR}/)
  add_library(${target} MODULE ${arg_SOURCES})
  target_link_libraries(${target} PRIVATE kernels_frame_${host} ${arg_LIBS})
  target_compile_definitions(${target} PRIVATE ${arg_DEFINITIONS})
  target_compile_options(${target} PRIVATE ${KERNELS_FLAGS_module})
  target_link_options(${target} PRIVATE ${KERNELS_FLAGS_link})
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME ${name} PREFIX "" SUFFIX ${KERNELS_MEX_SUFFIX}
    LIBRARY_OUTPUT_DIRECTORY ${directory})
  if(NOT WIN32)
    set_target_properties(${target} PROPERTIES
      LINK_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/mexfunction.map)
    if(NOT KERNELS_SANITIZE)
      target_link_options(${target} PRIVATE -Wl,--no-undefined)
    endif()
  endif()
endfunction()

# A further test-host build of a deliverable, from its listed sources with other libraries and
# definitions than its main build (for example for another BLAS integer width), for the tests.
#   kernels_add_test_host_variant(name VARIANT variant [CALLABLE] LIBS libraries...
#                                 DEFINITIONS defs...)
# Target <name>_test_host_<variant>, file build/test_host/<variant>/<name>.mex. Its target name
# is added to the global property KERNELS_TEST_HOST_VARIANTS, and, if CALLABLE (it runs the
# kernel's valid call as its main build does), <name>/<variant> to KERNELS_CALLABLE_VARIANTS.
# Nothing when KERNELS_TESTS is off.
function(kernels_add_test_host_variant name)
  cmake_parse_arguments(arg "CALLABLE" "VARIANT" "LIBS;DEFINITIONS" ${ARGN})
  if(NOT KERNELS_TESTS)
    return()
  endif()
  set(target ${name}_test_host_${arg_VARIANT})
  kernels_add_module(${target} ${name} test_host ${PROJECT_BINARY_DIR}/test_host/${arg_VARIANT}
    SOURCES ${KERNELS_LIST_${name}_SOURCES} LIBS ${arg_LIBS} DEFINITIONS ${arg_DEFINITIONS})
  set_property(GLOBAL APPEND PROPERTY KERNELS_TEST_HOST_VARIANTS ${target})
  if(arg_CALLABLE)
    set_property(GLOBAL APPEND PROPERTY KERNELS_CALLABLE_VARIANTS ${name}/${arg_VARIANT})
  endif()
endfunction()

# The BLAS of the kernels that list blas. Its integer width belongs to the host: a MEX file's
# BLAS calls bind to the BLAS already loaded in the host process. KERNELS_BLAS_INT64 selects it
# for the host builds: OFF (32-bit integers) for GNU Octave on Debian, whose BLAS takes 32-bit
# integers; ON for MATLAB, whose BLAS takes 64-bit integers. The Octave build links the generic
# BLAS (libblas, or libblas64 when ON); the host's own BLAS is the one that runs. The test
# host's builds link OpenBLAS and exist for both widths whatever the option says:
#   build/test_host/<kernel>.mex                32-bit integers, libopenblas
#   build/test_host/blas64/<kernel>.mex         64-bit integers, libopenblas64
#   build/test_host/blas_mismatch/<kernel>.mex  32-bit integers on libopenblas64, which the
#                                               kernel must detect and refuse
# The cores of such a folder exist for both widths: <folder>_core_blas32 and _blas64. Nothing is
# looked for where no kernel that lists blas is built (Windows).
option(KERNELS_BLAS_INT64 "Pass 64-bit integers to BLAS in the host builds (MATLAB); OFF for Octave" OFF)
if(KERNELS_BLAS_INT64)
  set(KERNELS_OCTAVE_BLAS blas64)
else()
  set(KERNELS_OCTAVE_BLAS blas)
endif()
function(kernels_find_openblas)
  if(KERNELS_TESTS)
    find_library(KERNELS_OPENBLAS openblas REQUIRED)
    find_library(KERNELS_OPENBLAS64 openblas64 REQUIRED)
  endif()
endfunction()

# The cores and deliverables of every folder of kernels.list. A folder's core, <folder>_core
# (plain column-major arrays, no host types, called directly by the C++ tests and benchmarks),
# holds the sources of its kernels that lie in the folder, and links the cores of the other
# folders whose sources they take. Each kernel built here is built from its listed sources and
# the frame for each host: Octave's in build/octave/<name>.mex, the test host's in
# build/test_host/<name>.mex (.mexw64, .mexw32 on Windows), and added to the global property
# KERNELS_DELIVERABLES. KERNELS_CORES: the cores that need no library.
# The frame's interrupt check, which the cores call between chunks of their work: part of every
# deliverable with the rest of the frame, and a library of its own for the cores as the tests
# and benchmarks link them.
add_library(kernels_interrupts STATIC ${PROJECT_SOURCE_DIR}/frame/interrupts.cpp)
target_link_libraries(kernels_interrupts PUBLIC kernels_flags ${CMAKE_DL_LIBS})
set(KERNELS_CORES)
set(kernels_hosts)
if(KERNELS_OCTAVE)
  list(APPEND kernels_hosts octave)
endif()
if(KERNELS_TESTS)
  list(APPEND kernels_hosts test_host)
endif()
foreach(folder IN LISTS KERNELS_FOLDERS)
  set(own_sources)
  set(used_folders)
  set(built_kernels)
  foreach(name IN LISTS KERNELS_LISTED)
    if(NOT KERNELS_LIST_${name}_FOLDER STREQUAL folder)
      continue()
    endif()
    kernels_built_here(${name} built)
    if(built)
      list(APPEND built_kernels ${name})
    endif()
    set(sources ${KERNELS_LIST_${name}_SOURCES})
    list(POP_FRONT sources)
    foreach(source IN LISTS sources)
      get_filename_component(source_folder ${source} DIRECTORY)
      if(source_folder STREQUAL folder)
        list(APPEND own_sources ${PROJECT_SOURCE_DIR}/${source})
      else()
        list(APPEND used_folders ${source_folder})
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES own_sources)
  list(REMOVE_DUPLICATES used_folders)
  set(used_cores ${used_folders})
  list(TRANSFORM used_cores APPEND _core)

  if(KERNELS_FOLDER_${folder}_LIBRARIES STREQUAL "blas")
    if(NOT built_kernels)
      continue()
    endif()
    kernels_find_openblas()
    foreach(bits 32 64)
      add_library(${folder}_core_blas${bits} STATIC ${own_sources})
      target_link_libraries(${folder}_core_blas${bits} PUBLIC kernels_flags kernels_interrupts ${used_cores})
      if(bits EQUAL 64)
        target_compile_definitions(${folder}_core_blas${bits} PUBLIC KERNELS_BLAS_INT64=1)
      else()
        target_compile_definitions(${folder}_core_blas${bits} PUBLIC KERNELS_BLAS_INT64=0)
      endif()
    endforeach()
    if(KERNELS_BLAS_INT64)
      set(octave_definitions KERNELS_BLAS_INT64=1)
    else()
      set(octave_definitions KERNELS_BLAS_INT64=0)
    endif()
    set(octave_libs ${KERNELS_OCTAVE_BLAS})
    set(test_host_libs ${KERNELS_OPENBLAS})
    set(test_host_definitions KERNELS_BLAS_INT64=0)
  else()
    add_library(${folder}_core STATIC ${own_sources})
    target_link_libraries(${folder}_core PUBLIC kernels_flags kernels_interrupts ${used_cores})
    list(APPEND KERNELS_CORES ${folder}_core)
    set(octave_libs)
    set(octave_definitions)
    set(test_host_libs)
    set(test_host_definitions)
  endif()

  foreach(name IN LISTS built_kernels)
    foreach(host IN LISTS kernels_hosts)
      kernels_add_module(${name}_${host} ${name} ${host} ${PROJECT_BINARY_DIR}/${host}
        SOURCES ${KERNELS_LIST_${name}_SOURCES} LIBS ${${host}_libs}
        DEFINITIONS ${${host}_definitions})
    endforeach()
    set_property(GLOBAL APPEND PROPERTY KERNELS_DELIVERABLES ${name})
    if(KERNELS_FOLDER_${folder}_LIBRARIES STREQUAL "blas")
      kernels_add_test_host_variant(${name} VARIANT blas64 CALLABLE
        LIBS ${KERNELS_OPENBLAS64} DEFINITIONS KERNELS_BLAS_INT64=1)
      kernels_add_test_host_variant(${name} VARIANT blas_mismatch
        LIBS ${KERNELS_OPENBLAS64} DEFINITIONS KERNELS_BLAS_INT64=0)
    endif()
  endforeach()
endforeach()
