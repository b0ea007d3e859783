# SPDX-License-Identifier: MIT
# The copyright notice, written once, in LICENSE: its line "Copyright (c) YEARS HOLDER".
# The Windows version resources, the installer and the Debian copyright file take it
# from here, so they cannot drift from the licence.
#   QUORVANE_COPYRIGHT         "Copyright (c) 2026 The Quorvane developers"
#   QUORVANE_COPYRIGHT_YEARS   "2026"
#   QUORVANE_COPYRIGHT_HOLDER  "The Quorvane developers" (also the installer's publisher)

set(QUORVANE_LICENSE_FILE ${PROJECT_SOURCE_DIR}/LICENSE)
file(STRINGS ${QUORVANE_LICENSE_FILE} QUORVANE_COPYRIGHT REGEX "^Copyright " LIMIT_COUNT 1)
if(NOT QUORVANE_COPYRIGHT MATCHES "^Copyright \\(c\\) ([0-9][-0-9, ]*[0-9]) (.+)$")
  message(FATAL_ERROR "LICENSE has no line 'Copyright (c) YEARS HOLDER'")
endif()
set(QUORVANE_COPYRIGHT_YEARS ${CMAKE_MATCH_1})
set(QUORVANE_COPYRIGHT_HOLDER ${CMAKE_MATCH_2})
