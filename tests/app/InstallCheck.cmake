# SPDX-License-Identifier: MIT
# cmake --install of the dialog program into a fresh prefix: the program, its menu entry
# and its icons (PNG at the hicolor theme's sizes and the scalable SVG, nothing else)
# must land in the usual places, and the menu entry must be valid.
#   cmake -DBUILD_DIR=... -DPREFIX=... -DVALIDATOR=... -P InstallCheck.cmake

file(REMOVE_RECURSE ${PREFIX})
execute_process(
  COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX} --component app
  RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

set(desktop ${PREFIX}/share/applications/quorvane.desktop)
set(theme ${PREFIX}/share/icons/hicolor)
set(icons)
foreach(size 16 24 32 48 64 128 256)
  list(APPEND icons ${theme}/${size}x${size}/apps/quorvane.png)
endforeach()
list(APPEND icons ${theme}/scalable/apps/quorvane.svg)
foreach(path ${PREFIX}/bin/quorvane ${desktop} ${icons})
  if(NOT EXISTS ${path})
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()
file(GLOB_RECURSE installed_icons ${theme}/*)
list(SORT installed_icons)
list(SORT icons)
if(NOT installed_icons STREQUAL icons)
  message(FATAL_ERROR "the icon theme got\n  ${installed_icons}\ninstead of\n  ${icons}")
endif()
execute_process(COMMAND test -x ${PREFIX}/bin/quorvane RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "not executable: ${PREFIX}/bin/quorvane")
endif()

# The entry starts the installed program by name, with the file it is asked to open,
# and shows the installed icon.
file(READ ${desktop} content)
foreach(expected "Exec=quorvane %f" "Icon=quorvane" "Categories=AudioVideo;Audio;"
                 "MimeType=audio/mpeg;" "Name=Quorvane")
  string(FIND "\n${content}" "\n${expected}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${desktop} lacks the line ${expected}")
  endif()
endforeach()

execute_process(COMMAND ${VALIDATOR} ${desktop} RESULT_VARIABLE result
                OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT result EQUAL 0 OR NOT out STREQUAL "")
  message(FATAL_ERROR "desktop-file-validate rejects ${desktop}:\n${out}")
endif()
file(REMOVE_RECURSE ${PREFIX})
