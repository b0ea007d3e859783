# SPDX-License-Identifier: MIT
# The same commit gives the same Windows release, byte for byte: the release of this
# build is made, then the programs are built once more from the same sources in a new
# folder, later and under another umask, with the same toolchain and settings, and the
# zip and the installer made from that second build must equal the first ones. Nothing
# of the time of building or packing, of the folders or of the builder gets into them.
#
#   cmake -DWORK=... -DMAKE_RELEASE=... -DNAME=... -DTOOLCHAIN_FILE=... -DGENERATOR=...
#         -DBUILD_TYPE=... -DCXX_FLAGS=... -DLINKER_FLAGS=...
#         <the arguments of MakeRelease.cmake but OUTPUT> -P CheckReproducible.cmake

cmake_minimum_required(VERSION 3.20)

set(release_args)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE 1 ${last})
  set(argument "${CMAKE_ARGV${i}}")
  if(argument MATCHES "^-D" AND NOT argument MATCHES
     "^-D(WORK|MAKE_RELEASE|TOOLCHAIN_FILE|GENERATOR|BUILD_TYPE|CXX_FLAGS|LINKER_FLAGS)=")
    list(APPEND release_args "${argument}")
  endif()
endforeach()

function(run what)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=QUORVANE_SIGN_CERT
                          --unset=QUORVANE_SIGN_KEY ${ARGN}
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${what} failed:\n${out}")
  endif()
endfunction()

file(REMOVE_RECURSE ${WORK})
run("the release of this build"
    ${CMAKE_COMMAND} -DOUTPUT=${WORK}/first ${release_args} -P ${MAKE_RELEASE})

# Only the programs and what they need: no tests, no benchmarks. Four jobs, so that the
# other tests running beside this one keep their share of the machine.
set(again ${WORK}/second-build)
run("configuring the second build"
    sh -c "umask 077 && exec \"$@\"" sh
    ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${again} -G ${GENERATOR}
    -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN_FILE} -DCMAKE_BUILD_TYPE=${BUILD_TYPE}
    "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}"
    -DQUORVANE_TESTS=OFF -DQUORVANE_BENCH=OFF)
run("the second build"
    sh -c "umask 077 && exec \"$@\"" sh
    ${CMAKE_COMMAND} --build ${again} --target windows-release --parallel 4)

foreach(file ${NAME}.zip ${NAME}-setup.exe)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/first/${file}
                          ${again}/packages/${file}
                  RESULT_VARIABLE different)
  if(different)
    message(FATAL_ERROR "${file} differs between two builds of the same sources "
                        "(both kept in ${WORK})")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
