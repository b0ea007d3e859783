# SPDX-License-Identifier: MIT
# Cross-builds Quorvane for 64-bit Windows with Debian's MinGW-w64 compilers
# (g++-mingw-w64-x86-64-posix); the tests run under 64-bit Wine.
#
#   cmake -S . -B build-win/x86_64 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake

set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(QUORVANE_MINGW_TRIPLE x86_64-w64-mingw32)
set(QUORVANE_WINE_LOADERS wine64 wine)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
