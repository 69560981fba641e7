# Cross-builds for 64-bit Windows with Debian's mingw-w64, and runs what it
# builds (tests, test discovery) under Wine.
#
# The -posix compilers are named on purpose: the plain x86_64-w64-mingw32-g++
# is the win32 thread variant, which has no std::thread. Everything links
# -static, so a program needs no runtime DLL beside it.
#
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/x86_64-w64-mingw32.cmake \
#         -DROTULIX_WINE_PREFIX=/abs/path/wine ...
#
# ROTULIX_WINE_PREFIX: the Wine prefix the programs run in (default:
# wine/ in the build tree). A prefix takes seconds and hundreds of MB to
# make, so one is kept per build tree and shared by every test.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ROTULIX_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ROTULIX_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ROTULIX_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ROTULIX_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${ROTULIX_MINGW_TRIPLE}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${ROTULIX_MINGW_TRIPLE}-ranlib CACHE FILEPATH "")

# Libraries and headers of the target only; programs of the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${ROTULIX_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)

set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# try_compile projects read this file again: hand them the prefix too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ROTULIX_WINE_PREFIX)
if(NOT ROTULIX_WINE_PREFIX)
  set(ROTULIX_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine)
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR
    env WINEPREFIX=${ROTULIX_WINE_PREFIX} WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml= wine)
