# SPDX-License-Identifier: MIT
# Checks the resources linked into a Windows executable as Windows and Explorer read
# them: the resource compiler turns the executable's resources back into a script.
# - The version block, which Explorer's file properties show: the version as numbers and
#   as text, the program's own description, the copyright.
# - The application manifest (resource 1 of type 24), which Windows reads at start:
#   common controls 6, awareness of the system's DPI, the supported Windows versions,
#   no elevation.
# - With ICON_GROUP (an ID), that icon group: 256, 48, 32, 24 and 16 pixels in 32 bits,
#   the 256-pixel image stored as PNG.
#
#   cmake -DRESOURCE_COMPILER=... -DEXECUTABLE=... -DVERSION=1.0.0.1 -DDESCRIPTION=...
#         -DCOPYRIGHT=... [-DICON_GROUP=128] -P CheckResources.cmake

execute_process(COMMAND ${RESOURCE_COMPILER} --input ${EXECUTABLE} --output-format rc
                OUTPUT_VARIABLE script ERROR_VARIABLE error RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cannot read the resources of ${EXECUTABLE}: ${error}")
endif()

function(expect_lines what)
  foreach(line IN LISTS ARGN)
    string(FIND "${script}" "${line}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${what} lacks\n${line}\nin\n${script}")
    endif()
  endforeach()
endfunction()

string(REPLACE "." ", " commas ${VERSION})
expect_lines("the version resource"
  " FILEVERSION ${commas}\n"
  " PRODUCTVERSION ${commas}\n"
  " FILEOS 0x4\n"                       # 32-bit Windows
  " FILETYPE 0x1\n"                     # an application
  "    BLOCK \"040904B0\"\n"            # US English, Unicode
  "      VALUE \"CompanyName\", \"\"\n"
  "      VALUE \"FileDescription\", \"${DESCRIPTION}\"\n"
  "      VALUE \"FileVersion\", \"${VERSION}\"\n"
  "      VALUE \"LegalCopyright\", \"${COPYRIGHT}\"\n"
  "      VALUE \"LegalTrademarks\", \"\"\n"
  "      VALUE \"ProductName\", \"Quorvane\"\n"
  "      VALUE \"ProductVersion\", \"${VERSION}\"\n"
  "    VALUE \"Translation\", 0x409, 1200\n")
if(script MATCHES "FILEFLAGS 0x[1-9a-f]")
  message(FATAL_ERROR "the version resource has file flags:\n${script}")
endif()

# The manifest's text comes back as quoted lines, its quotes doubled.
string(FIND "${script}" "\n1 24 /* RT_MANIFEST */\nBEGIN\n" start)
if(start EQUAL -1)
  message(FATAL_ERROR "${EXECUTABLE} has no application manifest:\n${script}")
endif()
string(SUBSTRING "${script}" ${start} -1 manifest)
string(FIND "${manifest}" "\nEND\n" end)
string(SUBSTRING "${manifest}" 0 ${end} manifest)
string(REPLACE "\"\"" "\"" manifest "${manifest}")
set(script "${manifest}")
expect_lines("the manifest"
  "name=\"Microsoft.Windows.Common-Controls\""
  "version=\"6.0.0.0\""
  ">true</dpiAware>"
  ">system</dpiAwareness>"
  "<supportedOS Id=\"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}\"/>"   # Windows 7
  "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>"   # Windows 10 and 11
  "<requestedExecutionLevel level=\"asInvoker\"")

if(DEFINED ICON_GROUP)
  execute_process(COMMAND ${RESOURCE_COMPILER} --input ${EXECUTABLE} --output-format rc
                  OUTPUT_VARIABLE script)
  # "width height colors pad" in octal escapes (0 for 256), then planes and bits.
  expect_lines("icon group ${ICON_GROUP}"
    "\n${ICON_GROUP} 14 /* RT_GROUP_ICON */\nBEGIN\n   0, 1, 5,")
  string(REGEX MATCHALL "\"\\\\[0-7]+\\\\[0-7]+\\\\000\\\\000\", 1, 32, 0x[0-9a-f]+L, ([0-9]+)"
         images "${script}")
  set(sizes)
  foreach(image IN LISTS images)
    string(REGEX MATCH "^\"\\\\([0-7]+)" octal "${image}")
    set(octal ${CMAKE_MATCH_1})
    string(LENGTH ${octal} digits)
    set(size 0)
    math(EXPR last "${digits} - 1")
    foreach(i RANGE ${last})
      string(SUBSTRING ${octal} ${i} 1 digit)
      math(EXPR size "${size} * 8 + ${digit}")
    endforeach()
    if(size EQUAL 0)
      set(size 256)
    endif()
    list(APPEND sizes ${size})
  endforeach()
  if(NOT sizes STREQUAL "256;48;32;24;16")
    message(FATAL_ERROR "icon group ${ICON_GROUP} holds ${sizes} pixels, not 256;48;32;24;16")
  endif()
  # Image 1, the 256-pixel one, starts with the PNG signature (as little-endian words).
  expect_lines("the 256-pixel image" "\n1 3 /* RT_ICON */\nBEGIN\n  0x474e5089L, 0xa1a0a0dL")
endif()
