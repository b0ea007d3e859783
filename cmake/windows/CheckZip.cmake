# Makes the Windows zip with CPack, as scripts/test-windows does for users, and checks
# it: it holds one folder named after the package with exactly the programs in it (no
# runtime DLL, nothing installed for Linux), and quorvane-cli.exe unpacked alone into a
# fresh folder starts and tells its version, so it needs nothing beside it.
#
#   cmake -DCPACK=... -DCONFIG=.../CPackConfig.cmake -DWORK=DIR -DNAME=quorvane-…
#         -DPROGRAMS=quorvane,quorvane-cli -DWINE=... -DVERSION=1.0.0.1 -P CheckZip.cmake

cmake_minimum_required(VERSION 3.20)
string(REPLACE "," ";" PROGRAMS "${PROGRAMS}")

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${CPACK} --config ${CONFIG} -B ${WORK}
                OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE result)
set(zip ${WORK}/${NAME}.zip)
if(NOT result EQUAL 0 OR NOT EXISTS ${zip})
  message(FATAL_ERROR "cpack made no ${NAME}.zip:\n${output}")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf ${zip}
                OUTPUT_VARIABLE listing RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cannot list ${zip}")
endif()
string(REGEX REPLACE "\n$" "" listing "${listing}")
string(REPLACE "\n" ";" entries "${listing}")
list(FILTER entries EXCLUDE REGEX "/$")  # the folders themselves
list(SORT entries)
set(expected)
foreach(program IN LISTS PROGRAMS)
  list(APPEND expected ${NAME}/${program}.exe)
endforeach()
list(SORT expected)
if(NOT entries STREQUAL expected)
  message(FATAL_ERROR "${NAME}.zip holds\n  ${entries}\ninstead of\n  ${expected}")
endif()

if("quorvane-cli" IN_LIST PROGRAMS)
  set(unpacked ${WORK}/unpacked)
  file(MAKE_DIRECTORY ${unpacked})
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${zip} WORKING_DIRECTORY ${unpacked})
  execute_process(COMMAND ${WINE} ${unpacked}/${NAME}/quorvane-cli.exe --version
                  OUTPUT_VARIABLE version ERROR_VARIABLE error RESULT_VARIABLE result)
  if(NOT result EQUAL 0 OR NOT version MATCHES "^quorvane-cli ${VERSION}\r?\n$")
    message(FATAL_ERROR "quorvane-cli.exe from the zip did not start on its own "
                        "(status ${result}): ${version}${error}")
  endif()
endif()
file(REMOVE_RECURSE ${WORK})
