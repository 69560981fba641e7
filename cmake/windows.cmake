# The layers of src/ for Windows, one library each, with the arrows of the
# Linux build (cmake/layers.cmake):
#
#   listing/ ──> base/ <── host/ (the portable pieces, and host/windows/)
#
# base/ and listing/ are built whole: they reach the machine through the
# ports alone. Of host/, only the pieces that need no POSIX header are
# taken, by name; the Windows host (src/host/windows/) supplies the rest.
# Each layer exposes its headers through an include root of its own, as on
# Linux, so a layer finds only the headers of the layers it links.

set(ROTULIX_LAYER_INCLUDE ${CMAKE_BINARY_DIR}/include)
set(ROTULIX_STRICT_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Werror)

function(rotulix_windows_layer layer)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LINKS")
  file(MAKE_DIRECTORY ${ROTULIX_LAYER_INCLUDE}/${layer})
  file(CREATE_LINK ${ROTULIX_ROOT}/src/${layer} ${ROTULIX_LAYER_INCLUDE}/${layer}/${layer} SYMBOLIC)
  add_library(rotulix_${layer} STATIC ${arg_SOURCES})
  target_include_directories(rotulix_${layer} PUBLIC ${ROTULIX_LAYER_INCLUDE}/${layer})
  target_compile_options(rotulix_${layer} PRIVATE ${ROTULIX_STRICT_WARNINGS})
  target_link_libraries(rotulix_${layer} PUBLIC ${arg_LINKS})
endfunction()

file(GLOB _rotulix_base_sources CONFIGURE_DEPENDS ${ROTULIX_ROOT}/src/base/*.cc)
file(GLOB _rotulix_listing_sources CONFIGURE_DEPENDS ${ROTULIX_ROOT}/src/listing/*.cc)
rotulix_windows_layer(base SOURCES ${_rotulix_base_sources})
rotulix_windows_layer(listing SOURCES ${_rotulix_listing_sources} LINKS rotulix_base)

# The host pieces shared with Linux: the terminal writer (bytes for a
# VT console) and the key decoder (VT key sequences into the key model).
# Their character set (host/terminal_charset.h) is implemented for Windows
# in host/windows/, where iconv is not.
set(ROTULIX_PORTABLE_HOST_PIECES terminal_writer key_decoder exit_guards)
set(_rotulix_host_sources)
foreach(_piece ${ROTULIX_PORTABLE_HOST_PIECES})
  list(APPEND _rotulix_host_sources ${ROTULIX_ROOT}/src/host/${_piece}.cc)
endforeach()
file(GLOB _rotulix_windows_host_sources CONFIGURE_DEPENDS ${ROTULIX_ROOT}/src/host/windows/*.cc)
rotulix_windows_layer(host SOURCES ${_rotulix_host_sources} ${_rotulix_windows_host_sources} LINKS rotulix_base)

# The program: rotulix.exe.
add_executable(rotulix ${ROTULIX_ROOT}/src/main.cc)
target_compile_options(rotulix PRIVATE ${ROTULIX_STRICT_WARNINGS})
target_link_libraries(rotulix PRIVATE rotulix_listing rotulix_host)
