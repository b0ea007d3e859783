# SPDX-License-Identifier: MIT
# The dialog tests on the Win32 implementation, run under Wine like every test of the
# Windows build; the Win32 calls of the harness are in Win32Input.cpp, apart from the
# files that hold the shared headers.
add_executable(quorvane_app_tests
  AppStartupTest.cpp
  AppTestMain.cpp
  DialogHarness.cpp
  NamesAndTextTest.cpp
  PlatformTest.cpp
  TagToolDlgTest.cpp
  Win32DialogHarness.cpp
  Win32Input.cpp
)
target_include_directories(quorvane_app_tests PRIVATE ${QUORVANE_PLATFORM_WIN32_HOST})
target_link_libraries(quorvane_app_tests PRIVATE quorvane_app quorvane_report quorvane_core
                      quorvane_test_support GTest::gtest user32 gdi32)
gtest_discover_tests(quorvane_app_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS app)

# The real quorvane.exe under Wine on a virtual X display; skipped where xvfb-run is
# missing. The script runs on the build machine, not through Wine.
add_executable(quorvane_find_window FindWindowMain.cpp)
target_link_libraries(quorvane_find_window PRIVATE user32)
add_test(NAME app.ProgramShowsItsWindowUnderWine
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/WineSmoke.sh ${CMAKE_CROSSCOMPILING_EMULATOR}
          $<TARGET_FILE:quorvane> $<TARGET_FILE:quorvane_find_window>)
set_tests_properties(app.ProgramShowsItsWindowUnderWine PROPERTIES
  LABELS app SKIP_REGULAR_EXPRESSION "xvfb-run is not installed")

# The tool that draws the dialog for docs/screenshot-windows.png
# (scripts/screenshot-windows runs it).
add_executable(quorvane_screenshot Win32ScreenshotMain.cpp Win32Input.cpp)
target_include_directories(quorvane_screenshot PRIVATE ${QUORVANE_PLATFORM_WIN32_HOST})
target_link_libraries(quorvane_screenshot PRIVATE quorvane_app user32 gdi32)

# The tool the installer test opens the Start-menu shortcut with, as a click in the Start
# menu would (cmake/windows/CheckInstaller.sh): it reports which program started and how
# Windows runs it, then closes it.
add_executable(quorvane_start_shortcut StartShortcutMain.cpp)
target_link_libraries(quorvane_start_shortcut PRIVATE quorvane_options ole32 shell32 psapi
                      user32)
target_link_options(quorvane_start_shortcut PRIVATE -municode)
