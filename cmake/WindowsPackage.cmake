# The zip for Windows users: one per architecture, holding the programs of this build at
# the top of one folder, ready to run from there (they are linked statically).
#
#   cpack --config build-win/x86_64/CPackConfig.cmake
#     -> quorvane-1.0.0.1-windows-x86_64.zip: quorvane-1.0.0.1-windows-x86_64/quorvane-cli.exe …
#
# Only the install component below goes into the zip, so that install rules other
# folders write for Linux (bin/, share/, the desktop entry) stay out of it. Every
# program of QUORVANE_WINDOWS_PROGRAMS that this build makes is taken: the dialog joins
# as soon as its target exists.

set(QUORVANE_WINDOWS_PROGRAMS quorvane quorvane-cli)
set(QUORVANE_ZIP_COMPONENT windows-zip)

set(QUORVANE_ZIPPED_PROGRAMS)
foreach(program IN LISTS QUORVANE_WINDOWS_PROGRAMS)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION . COMPONENT ${QUORVANE_ZIP_COMPONENT})
    list(APPEND QUORVANE_ZIPPED_PROGRAMS ${program})
  endif()
endforeach()

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME quorvane)
set(CPACK_PACKAGE_VENDOR Quorvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(QUORVANE_ZIP_NAME quorvane-${PROJECT_VERSION}-windows-${CMAKE_SYSTEM_PROCESSOR})
set(CPACK_PACKAGE_FILE_NAME ${QUORVANE_ZIP_NAME})
set(CPACK_INSTALL_CMAKE_PROJECTS
    "${CMAKE_BINARY_DIR};${PROJECT_NAME};${QUORVANE_ZIP_COMPONENT};/")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
include(CPack)

# Makes the zip as a user gets it, unpacks it and checks that it holds exactly the
# programs, and that each console program starts from there with nothing beside it.
# (The list goes over with commas: a semicolon would split the argument.)
string(REPLACE ";" "," QUORVANE_ZIPPED_PROGRAMS "${QUORVANE_ZIPPED_PROGRAMS}")
add_test(NAME WindowsZipHoldsThePrograms
         COMMAND ${CMAKE_COMMAND}
                 -DCPACK=${CMAKE_CPACK_COMMAND}
                 -DCONFIG=${CMAKE_BINARY_DIR}/CPackConfig.cmake
                 -DWORK=${CMAKE_BINARY_DIR}/zip-check
                 -DNAME=${QUORVANE_ZIP_NAME}
                 -DPROGRAMS=${QUORVANE_ZIPPED_PROGRAMS}
                 "-DWINE=${CMAKE_CROSSCOMPILING_EMULATOR}"
                 -DVERSION=${PROJECT_VERSION}
                 -P ${PROJECT_SOURCE_DIR}/cmake/windows/CheckZip.cmake)
set_tests_properties(WindowsZipHoldsThePrograms PROPERTIES LABELS package)
