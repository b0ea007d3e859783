# SPDX-License-Identifier: MIT
# The program icon is one drawing, icons/quorvane.svg, with its small sizes drawn again
# on their own pixel grids (icons/quorvane-16.svg, -24, -32) where the big drawing would
# blur. Every form of the icon is rendered from them at build time: the hicolor PNGs and
# the scalable SVG of the Linux desktop (icons/), the XPM images the dialog's window
# icon is compiled from, and the Windows icon group (app/).
#
#   quorvane_render_icon(SIZE PNG)   a build rule, in the calling folder, for PNG: the
#                                    icon at SIZE x SIZE pixels, from the drawing for it
#   quorvane_icon_tool               icons/icon_formats.py, run by Python3::Interpreter,
#                                    which turns renderings into an ICO or an XPM

find_program(QUORVANE_RSVG_CONVERT rsvg-convert REQUIRED)
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(QUORVANE_ICON_DIR ${PROJECT_SOURCE_DIR}/icons)
set(QUORVANE_ICON_SVG ${QUORVANE_ICON_DIR}/quorvane.svg)
set(quorvane_icon_tool ${QUORVANE_ICON_DIR}/icon_formats.py)

function(quorvane_render_icon size png)
  set(svg ${QUORVANE_ICON_DIR}/quorvane-${size}.svg)
  if(NOT EXISTS ${svg})
    set(svg ${QUORVANE_ICON_SVG})
  endif()
  get_filename_component(dir ${png} DIRECTORY)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${QUORVANE_RSVG_CONVERT} --width ${size} --height ${size} --output ${png} ${svg}
    DEPENDS ${svg}
    COMMENT "Rendering the icon at ${size}x${size}"
    VERBATIM)
endfunction()
