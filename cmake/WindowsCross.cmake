# SPDX-License-Identifier: MIT
# Settings of the Windows cross build (cmake/mingw-w64-x86_64.cmake), read before any
# target is made.

# Not part of the Windows build: the benchmarks, and the sanitizers (MinGW's GCC has no
# ASan or UBSan runtime). The dialog program is built on the Win32 implementation of the
# platform layer (platform/win32/).
set(QUORVANE_BENCH OFF)
if(QUORVANE_SANITIZE OR QUORVANE_FUZZ)
  message(FATAL_ERROR "The Windows build has no sanitizers or fuzzer; configure it without "
                      "QUORVANE_SANITIZE and QUORVANE_FUZZ.")
endif()

# The application manifest both programs carry (app/quorvane.rc.in, cli/quorvane-cli.rc.in).
set(QUORVANE_MANIFEST ${PROJECT_SOURCE_DIR}/cmake/windows/program.manifest)

# The test executables are listed when CTest runs (through Wine), not at build time.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)

# CLI11 and nlohmann/json are header-only: the build machine's Debian packages serve the
# Windows build too. Their headers are offered through a directory that holds only them,
# because putting the build machine's /usr/include on a MinGW include path would bring in
# the Linux C library's headers. The packages' own config files, found next, see that
# their targets exist and leave them as they are (their version checks still apply).
set(QUORVANE_HOST_HEADERS ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${QUORVANE_HOST_HEADERS})
foreach(headers CLI nlohmann)
  if(EXISTS /usr/include/${headers})
    file(CREATE_LINK /usr/include/${headers} ${QUORVANE_HOST_HEADERS}/${headers} SYMBOLIC)
  endif()
endforeach()

add_library(CLI11::CLI11 INTERFACE IMPORTED)
set_target_properties(CLI11::CLI11 PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES ${QUORVANE_HOST_HEADERS})
set(CLI11_DIR /usr/share/cmake/CLI11 CACHE PATH "CLI11's config, from the build machine")

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES ${QUORVANE_HOST_HEADERS})
set(nlohmann_json_DIR /usr/share/cmake/nlohmann_json
    CACHE PATH "nlohmann/json's config, from the build machine")
