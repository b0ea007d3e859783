# Makes the Windows release twice from the same build, in two folders and at two
# moments, and checks that the zip and the installer come out the same, byte for byte:
# nothing of the time of packing, the folder or the packer's umask gets into them.
#
#   cmake -DWORK=... -DMAKE_RELEASE=... -DNAME=... <the arguments of MakeRelease.cmake
#         but OUTPUT> -P CheckReproducible.cmake

cmake_minimum_required(VERSION 3.20)

set(release_args)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE 1 ${last})
  set(argument "${CMAKE_ARGV${i}}")
  if(argument MATCHES "^-D" AND NOT argument MATCHES "^-D(WORK|MAKE_RELEASE)=")
    list(APPEND release_args "${argument}")
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK})
foreach(run first second-run)
  if(run STREQUAL "first")
    set(umask 022)
  else()
    set(umask 077)
  endif()
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env --unset=QUORVANE_SIGN_CERT --unset=QUORVANE_SIGN_KEY
            sh -c "umask ${umask} && exec \"$@\"" sh
            ${CMAKE_COMMAND} -DOUTPUT=${WORK}/${run} ${release_args} -P ${MAKE_RELEASE}
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "the ${run} release failed:\n${out}")
  endif()
  # The second one a clock second later at least, so that a time would show.
  execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 1.1)
endforeach()

foreach(file ${NAME}.zip ${NAME}-setup.exe)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/first/${file}
                          ${WORK}/second-run/${file}
                  RESULT_VARIABLE different)
  if(different)
    message(FATAL_ERROR "${file} differs between two releases of the same build "
                        "(kept in ${WORK})")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
