# Cross-builds Quorvane for 32-bit Windows, the platform the dialog was designed on, with
# Debian's MinGW-w64 compilers (g++-mingw-w64-i686-posix); the tests run under 32-bit
# Wine (wine32:i386).
#
#   cmake -S . -B build-win/i686 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake

set(CMAKE_SYSTEM_PROCESSOR i686)
set(QUORVANE_MINGW_TRIPLE i686-w64-mingw32)
set(QUORVANE_WINE_LOADERS wine)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
