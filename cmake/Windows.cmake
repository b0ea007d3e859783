# SPDX-License-Identifier: MIT
# Windows-only additions, read after every target is made.

# The resources of the command-line companion: the application manifest, and the version
# resource, so that Explorer's file properties show the program's version.
if(TARGET quorvane-cli)
  enable_language(RC)
  set(rc ${CMAKE_BINARY_DIR}/cli/quorvane-cli.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cli/quorvane-cli.rc.in ${rc} @ONLY)
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${QUORVANE_MANIFEST})
  target_sources(quorvane-cli PRIVATE ${rc})
  add_test(NAME cli.WindowsResources
           COMMAND ${CMAKE_COMMAND} -DRESOURCE_COMPILER=${CMAKE_RC_COMPILER}
                   -DEXECUTABLE=$<TARGET_FILE:quorvane-cli> -DVERSION=${PROJECT_VERSION}
                   "-DDESCRIPTION=Quorvane MP3 frame and tag command-line tool"
                   "-DCOPYRIGHT=${QUORVANE_COPYRIGHT}"
                   -P ${PROJECT_SOURCE_DIR}/cmake/windows/CheckResources.cmake)
  set_tests_properties(cli.WindowsResources PROPERTIES LABELS cli)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/WindowsPackage.cmake)
