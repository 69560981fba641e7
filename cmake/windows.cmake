# Rotulix for 64-bit Windows, cross-built with mingw-w64 and tested under
# Wine: the layers of the Linux build (cmake/layers.cmake) over the host
# folder src/host/windows/. make windows configures it:
#
#   cmake -S . -B build/windows -DROTULIX_HOST=windows \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/x86_64-w64-mingw32.cmake \
#         -DROTULIX_WINE_PREFIX=$PWD/build/windows/wine \
#         -DROTULIX_WINDOWS_DEPS=$PWD/build/windows-deps/prefix
#
# The extractors, the list command and the release zip are
# cmake/windows_tools.cmake's; none of the Linux build's tools or test
# harness, which reach POSIX: the tests are tests/windows/tests.cmake's.

if(NOT CMAKE_SYSTEM_NAME STREQUAL Windows)
  message(FATAL_ERROR "ROTULIX_HOST=windows is the Windows build: configure it with "
                      "-DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/x86_64-w64-mingw32.cmake")
endif()

# The libraries of scripts/windows/deps.sh (zlib, bzip2, liblzma, zstd,
# libarchive), for the extractors.
set(ROTULIX_WINDOWS_DEPS "" CACHE PATH "prefix of the Windows libraries (build/windows-deps/prefix)")
set(ROTULIX_ROOT ${PROJECT_SOURCE_DIR})

# Wide-character Windows calls by default; no min/max macros from windows.h.
add_compile_definitions(UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0A00)

include(${PROJECT_SOURCE_DIR}/cmake/layers.cmake)
include(${PROJECT_SOURCE_DIR}/cmake/windows_tools.cmake)
if(ROTULIX_TESTS)
  include(${PROJECT_SOURCE_DIR}/tests/windows/tests.cmake)
  include(${PROJECT_SOURCE_DIR}/tests/windows/extract/tests.cmake)
endif()
