# SPDX-License-Identifier: MIT
# The Windows release of this build's architecture: a zip for running without
# installing, and an installer (cmake/windows/MakeRelease.cmake says what each holds).
#
#   cmake --build build-win/x86_64 --target windows-release
#     -> build-win/x86_64/packages/quorvane-1.0.0.1-windows-x86_64.zip
#        build-win/x86_64/packages/quorvane-1.0.0.1-windows-x86_64-setup.exe
#
# scripts/test-windows makes it once the tests have passed. The tests below make their
# own releases, in folders of their own, so they need no earlier build of the target.

set(QUORVANE_WINDOWS_PROGRAMS quorvane quorvane-cli)
set(QUORVANE_RELEASE_NAME quorvane-${PROJECT_VERSION}-windows-${CMAKE_SYSTEM_PROCESSOR})
foreach(program IN LISTS QUORVANE_WINDOWS_PROGRAMS)
  if(NOT TARGET ${program})
    # A build without the dialog (QUORVANE_GUI=OFF) has no release to make.
    return()
  endif()
endforeach()

find_program(QUORVANE_MAKENSIS makensis)
find_program(QUORVANE_OSSLSIGNCODE osslsigncode)
find_program(QUORVANE_OPENSSL openssl)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
get_filename_component(toolchain_dir ${CMAKE_RC_COMPILER} DIRECTORY)
find_program(QUORVANE_STRIP ${QUORVANE_MINGW_TRIPLE}-strip HINTS ${toolchain_dir} REQUIRED)
find_program(QUORVANE_OBJCOPY ${QUORVANE_MINGW_TRIPLE}-objcopy HINTS ${toolchain_dir} REQUIRED)
find_program(QUORVANE_OBJDUMP ${QUORVANE_MINGW_TRIPLE}-objdump HINTS ${toolchain_dir} REQUIRED)

# The arguments of MakeRelease.cmake but the output folder, written once for the target
# and the tests. (Lists go over with commas: a semicolon would split the argument.)
set(programs)
foreach(program IN LISTS QUORVANE_WINDOWS_PROGRAMS)
  list(APPEND programs $<TARGET_FILE:${program}>)
endforeach()
string(REPLACE ";" "," programs "${programs}")
set(QUORVANE_RELEASE_ARGS
  -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DNAME=${QUORVANE_RELEASE_NAME}
  -DARCH=${CMAKE_SYSTEM_PROCESSOR} -DVERSION=${PROJECT_VERSION} -DPROGRAMS=${programs}
  -DSTRIP=${QUORVANE_STRIP} -DOBJCOPY=${QUORVANE_OBJCOPY} -DPYTHON=${Python3_EXECUTABLE}
  -DMAKENSIS=${QUORVANE_MAKENSIS} -DICON=${QUORVANE_ICON_FILE}
  "-DCOPYRIGHT=${QUORVANE_COPYRIGHT}" "-DPUBLISHER=${QUORVANE_COPYRIGHT_HOLDER}"
  -DOSSLSIGNCODE=${QUORVANE_OSSLSIGNCODE})
set(make_release ${PROJECT_SOURCE_DIR}/cmake/windows/MakeRelease.cmake)

if(NOT QUORVANE_MAKENSIS)
  message(STATUS "makensis not found (scripts/setup installs nsis): no Windows release")
  return()
endif()

add_custom_target(windows-release
  COMMAND ${CMAKE_COMMAND} -DOUTPUT=${CMAKE_BINARY_DIR}/packages ${QUORVANE_RELEASE_ARGS}
          -P ${make_release}
  DEPENDS ${QUORVANE_WINDOWS_PROGRAMS}
  COMMENT "Making the Windows zip and installer in ${CMAKE_BINARY_DIR}/packages"
  VERBATIM)

# The release as it would be signed for users, with a throw-away certificate made for
# the test: every signature intact. The zip and installer tests check this release.
set(release_check ${CMAKE_BINARY_DIR}/release-check)
add_test(NAME package.WindowsReleaseIsMadeAndSigned
  COMMAND ${CMAKE_COMMAND} -DWORK=${release_check} -DOPENSSL=${QUORVANE_OPENSSL}
          -DOSSLSIGNCODE=${QUORVANE_OSSLSIGNCODE} -DMAKE_RELEASE=${make_release}
          -DNAME=${QUORVANE_RELEASE_NAME} ${QUORVANE_RELEASE_ARGS}
          -P ${PROJECT_SOURCE_DIR}/cmake/windows/CheckSignedRelease.cmake)
set_tests_properties(package.WindowsReleaseIsMadeAndSigned PROPERTIES
  LABELS package FIXTURES_SETUP windows_release)

# Built again from the same sources in another folder, and released: the same bytes.
add_test(NAME package.WindowsReleaseIsReproducible
  COMMAND ${CMAKE_COMMAND} -DWORK=${CMAKE_BINARY_DIR}/release-again
          -DMAKE_RELEASE=${make_release} -DNAME=${QUORVANE_RELEASE_NAME}
          -DTOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE} -DGENERATOR=${CMAKE_GENERATOR}
          -DBUILD_TYPE=${CMAKE_BUILD_TYPE} "-DCXX_FLAGS=${CMAKE_CXX_FLAGS}"
          "-DLINKER_FLAGS=${CMAKE_EXE_LINKER_FLAGS}" ${QUORVANE_RELEASE_ARGS}
          -P ${PROJECT_SOURCE_DIR}/cmake/windows/CheckReproducible.cmake)
set_tests_properties(package.WindowsReleaseIsReproducible PROPERTIES LABELS package)

# The zip as a user unpacks it: exactly the programs, stripped, and the texts; the
# command-line program starts from there with nothing beside it.
string(REPLACE ";" "," zipped "${QUORVANE_WINDOWS_PROGRAMS}")
add_test(NAME package.WindowsZipHoldsTheProgramsAndLicences
  COMMAND ${CMAKE_COMMAND} -DZIP=${release_check}/signed/${QUORVANE_RELEASE_NAME}.zip
          -DWORK=${CMAKE_BINARY_DIR}/zip-check -DNAME=${QUORVANE_RELEASE_NAME}
          -DPROGRAMS=${zipped} -DOBJDUMP=${QUORVANE_OBJDUMP}
          "-DWINE=${CMAKE_CROSSCOMPILING_EMULATOR}" -DVERSION=${PROJECT_VERSION}
          -P ${PROJECT_SOURCE_DIR}/cmake/windows/CheckZip.cmake)
set_tests_properties(package.WindowsZipHoldsTheProgramsAndLicences PROPERTIES
  LABELS package FIXTURES_REQUIRED windows_release)

# The installer under Wine, in a fresh prefix for each Windows it may meet: the 64-bit
# one on 64-bit Windows; the 32-bit one on 64-bit Windows, where it installs into
# "Program Files (x86)" and writes the 32-bit registry view, and on 32-bit Windows, on
# which the other tests of this build run. The release is the signed one, so that the
# installed programs' and the uninstaller's signatures are checked too.
if(TARGET quorvane_start_shortcut)
  find_program(QUORVANE_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
  find_program(QUORVANE_WINE64 NAMES wine64 wine)
  if(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
    set(windows "win64|C:\\Program Files|64|${QUORVANE_WINE64}")
  else()
    set(windows "win64|C:\\Program Files (x86)|32|${QUORVANE_WINE64}"
                "win32|C:\\Program Files|32|${CMAKE_CROSSCOMPILING_EMULATOR}")
  endif()
  foreach(case IN LISTS windows)
    string(REPLACE "|" ";" case "${case}")
    list(GET case 0 winearch)
    list(GET case 1 program_files)
    list(GET case 2 view)
    list(GET case 3 prefix_wine)
    set(test package.WindowsInstallerInstallsAndUninstallsCleanly.${winearch})
    add_test(NAME ${test}
      COMMAND ${PROJECT_SOURCE_DIR}/cmake/windows/CheckInstaller.sh
              ${release_check}/signed/${QUORVANE_RELEASE_NAME}-setup.exe
              ${release_check}/signed/${QUORVANE_RELEASE_NAME}
              ${winearch} ${CMAKE_CROSSCOMPILING_EMULATOR} ${prefix_wine} ${program_files}
              ${view} $<TARGET_FILE:quorvane_start_shortcut> ${PROJECT_VERSION}
              ${QUORVANE_OSSLSIGNCODE} ${release_check}/cert.pem)
    set_tests_properties(${test} PROPERTIES LABELS package FIXTURES_REQUIRED windows_release)
  endforeach()
endif()
