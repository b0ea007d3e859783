# Windows-only additions, read after every target is made.

# The version resource, so that Explorer's file properties show the program's version.
if(TARGET quorvane-cli)
  enable_language(RC)
  configure_file(${PROJECT_SOURCE_DIR}/cli/quorvane-cli.rc.in
                 ${CMAKE_BINARY_DIR}/cli/quorvane-cli.rc @ONLY)
  target_sources(quorvane-cli PRIVATE ${CMAKE_BINARY_DIR}/cli/quorvane-cli.rc)
  add_test(NAME WindowsVersionResource
           COMMAND ${CMAKE_COMMAND} -DRESOURCE_COMPILER=${CMAKE_RC_COMPILER}
                   -DEXECUTABLE=$<TARGET_FILE:quorvane-cli> -DVERSION=${PROJECT_VERSION}
                   -P ${PROJECT_SOURCE_DIR}/cmake/windows/CheckVersionResource.cmake)
  set_tests_properties(WindowsVersionResource PROPERTIES LABELS cli)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/WindowsPackage.cmake)
