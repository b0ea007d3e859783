# SPDX-License-Identifier: MIT
# The Windows zip as a user unpacks it: one folder named after the release holding
# exactly the programs and the texts (no runtime DLL, nothing installed for Linux); the
# texts with Windows line ends, the licence and the third-party notices in full; the
# programs without debug information or symbols; and quorvane-cli.exe, unpacked alone
# into a fresh folder, starts and tells its version, so it needs nothing beside it.
#
#   cmake -DZIP=....zip -DWORK=DIR -DNAME=quorvane-… -DPROGRAMS=quorvane,quorvane-cli
#         -DOBJDUMP=... -DWINE=... -DVERSION=1.0.0.1 -P CheckZip.cmake

cmake_minimum_required(VERSION 3.20)
string(REPLACE "," ";" PROGRAMS "${PROGRAMS}")

function(expect what)
  if(NOT (${ARGN}))
    message(FATAL_ERROR "${what}")
  endif()
endfunction()

expect("there is no ${ZIP}" EXISTS ${ZIP})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf ${ZIP}
                OUTPUT_VARIABLE listing RESULT_VARIABLE result)
expect("cannot list ${ZIP}" result EQUAL 0)
string(REGEX REPLACE "\n$" "" listing "${listing}")
string(REPLACE "\n" ";" entries "${listing}")
list(SORT entries)
set(texts LICENSE.txt README.txt THIRD-PARTY-NOTICES.txt)
set(expected ${NAME}/)
foreach(file IN LISTS PROGRAMS)
  list(APPEND expected ${NAME}/${file}.exe)
endforeach()
foreach(file IN LISTS texts)
  list(APPEND expected ${NAME}/${file})
endforeach()
list(SORT expected)
expect("${NAME}.zip holds\n  ${entries}\ninstead of\n  ${expected}" entries STREQUAL expected)

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/all ${WORK}/alone)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${ZIP} WORKING_DIRECTORY ${WORK}/all)
set(folder ${WORK}/all/${NAME})

# The texts, for Notepad: every line ends in CR LF.
set(contents_LICENSE.txt "Copyright \\(c\\) [0-9]+ The Quorvane developers"
                         "Permission is hereby granted, free of charge")
set(contents_README.txt "Quorvane ${VERSION} for Windows" "${NAME}-setup.exe /S"
                        "LICENSE.txt" "THIRD-PARTY-NOTICES.txt")
set(contents_THIRD-PARTY-NOTICES.txt "\n1. CLI11\n" "\n2. JSON for Modern C\\+\\+\n"
    "\n3. The MinGW-w64 runtime\n" "\\(ZPL\\) Version 2\\.1" "winpthreads"
    "GCC RUNTIME LIBRARY EXCEPTION" "GNU GENERAL PUBLIC LICENSE"
    "END OF TERMS AND CONDITIONS")
foreach(text IN LISTS texts)
  # Byte by byte (file(READ) as text drops the CRs): no LF after anything but a CR.
  file(READ ${folder}/${text} bytes HEX)
  string(REGEX REPLACE "(..)" "\\1 " bytes "${bytes}")
  expect("${text} has a line that does not end in CR LF"
         NOT " ${bytes}" MATCHES " ([^0].|0[^d]) 0a " AND NOT bytes MATCHES "^0a ")
  file(READ ${folder}/${text} content)
  foreach(pattern IN LISTS contents_${text})
    expect("${text} lacks '${pattern}'" content MATCHES "${pattern}")
  endforeach()
endforeach()

# Stripped: no debug sections, no symbol table.
foreach(program IN LISTS PROGRAMS)
  execute_process(COMMAND ${OBJDUMP} -h -t ${folder}/${program}.exe
                  OUTPUT_VARIABLE headers RESULT_VARIABLE result)
  expect("objdump cannot read ${program}.exe" result EQUAL 0)
  expect("${program}.exe holds debug information:\n${headers}"
         NOT headers MATCHES "\\.debug_")
  expect("${program}.exe holds symbols:\n${headers}" headers MATCHES "SYMBOL TABLE:\nno symbols")
endforeach()

if("quorvane-cli" IN_LIST PROGRAMS)
  file(COPY ${folder}/quorvane-cli.exe DESTINATION ${WORK}/alone)
  execute_process(COMMAND ${WINE} ${WORK}/alone/quorvane-cli.exe --version
                  OUTPUT_VARIABLE version ERROR_VARIABLE error RESULT_VARIABLE result)
  expect("quorvane-cli.exe from the zip did not start on its own (status ${result}): ${version}${error}"
         result EQUAL 0 AND version MATCHES "^quorvane-cli ${VERSION}\r?\n$")
endif()
file(REMOVE_RECURSE ${WORK})
