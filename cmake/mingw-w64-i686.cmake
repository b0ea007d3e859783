# SPDX-License-Identifier: MIT
# Cross-builds Quorvane for 32-bit Windows, the platform the dialog was designed on, with
# Debian's MinGW-w64 compilers (g++-mingw-w64-i686-posix); the tests run under 32-bit
# Wine (wine32:i386).
#
#   cmake -S . -B build-win/i686 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake

set(CMAKE_SYSTEM_PROCESSOR i686)

# Doubles as doubles, as on x86-64: without SSE2 the compiler keeps sums in the x87
# registers' 80 bits and rounds them only when it stores them, so the walk's play length
# depended on where a buffer's worth of frames ended (5 million frames of 8 ms gave
# 39999 seconds instead of 40000). Every processor Windows has run on since Windows 8
# has SSE2.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
set(QUORVANE_MINGW_TRIPLE i686-w64-mingw32)
set(QUORVANE_WINE_LOADERS wine)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
