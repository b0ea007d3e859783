# SPDX-License-Identifier: MIT
# What the MinGW-w64 toolchain files share. Each sets, before including this:
#   QUORVANE_MINGW_TRIPLE   the compilers' prefix (x86_64-w64-mingw32, i686-w64-mingw32)
#   QUORVANE_WINE_LOADERS   the Wine loaders that run the architecture's programs, the
#                           first found taken
#
# Debian's compilers come in two variants; the one with POSIX threads (…-posix) is taken,
# whose libstdc++ offers std::thread and std::mutex. The executables are linked
# statically (libstdc++, libgcc, winpthread), so they run on a bare Windows, or from a
# zip, without the compiler's runtime DLLs beside them. CTest runs them through Wine.

set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${QUORVANE_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUORVANE_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${QUORVANE_MINGW_TRIPLE}-windres)

# Libraries and packages come from the cross tree only, never from the build machine's
# /usr (its GoogleTest is a Linux library). Programs are the build machine's.
set(CMAKE_FIND_ROOT_PATH /usr/${QUORVANE_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Debian 12 keeps its loaders in /usr/lib/wine (wine64 for 64-bit programs, wine for
# 32-bit ones); newer packages put one wine for both on the path. scripts/test-windows
# reads the choice from the cache, so the prefix it prepares is the one the tests use.
find_program(QUORVANE_WINE NAMES ${QUORVANE_WINE_LOADERS} PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(QUORVANE_WINE NAMES ${QUORVANE_WINE_LOADERS})
if(QUORVANE_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QUORVANE_WINE})
endif()
