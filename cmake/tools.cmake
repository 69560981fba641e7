# tools/: the outside programs Rotulix runs and ships with it: the list
# command listazip.bat, the extractor (one program under the names pkunzip,
# unrar and arj, in the tool directory build/libexec/rotulix), the man page;
# the archive writers that the demo and the tests share; the demo directory
# build/demo; and the install rules for the whole program.

set(ROTULIX_TOOL_DIR ${CMAKE_BINARY_DIR}/${ROTULIX_TOOL_SUBDIR})

# libarchive and the decoders it needs, linked statically: the shared library
# pulls in libxml2 and ICU at every start, which costs more than the whole
# extraction of a description. Only the zip, rar and rar5 readers get linked;
# they still name bzip2, lzma, xz and zstd (zip methods 12, 14, 95 and 93,
# decoded here) and nettle (WinZip AES, never reached: an encrypted member is
# refused before its data is read), so the link needs every one of them.
set(_rotulix_static_libs)
foreach(_lib archive nettle lzma zstd bz2 z)
  find_library(ROTULIX_STATIC_${_lib} NAMES lib${_lib}.a REQUIRED)
  list(APPEND _rotulix_static_libs ${ROTULIX_STATIC_${_lib}})
endforeach()
find_path(ROTULIX_ARCHIVE_INCLUDE archive.h REQUIRED)

# BLAKE2s and BLAKE2sp (the hash a RAR 5 member may carry in place of its
# CRC32), ours: the extractor checks with it and the archive writers hash
# with it.
set(_rotulix_blake2_sources ${PROJECT_SOURCE_DIR}/tools/extract/blake2s.cc ${PROJECT_SOURCE_DIR}/tools/extract/blake2sp.cc)
add_library(rotulix_blake2 STATIC ${_rotulix_blake2_sources})
target_include_directories(rotulix_blake2 PUBLIC ${PROJECT_SOURCE_DIR}/tools/extract)
target_compile_options(rotulix_blake2 PRIVATE ${ROTULIX_STRICT_WARNINGS})

# Every function and datum of the extractor in a section of its own, so that
# the link can leave out what no call reaches (libarchive's own archive is
# built the same way).
set(_rotulix_extract_sections -ffunction-sections -fdata-sections)
target_compile_options(rotulix_blake2 PRIVATE ${_rotulix_extract_sections})

file(GLOB _rotulix_extract_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tools/extract/*.cc)
list(REMOVE_ITEM _rotulix_extract_sources ${PROJECT_SOURCE_DIR}/tools/extract/main.cc ${_rotulix_blake2_sources})
add_library(rotulix_extract_core STATIC ${_rotulix_extract_sources})
# base/ascii.h, header only: the letter case the whole system folds.
# host/posix/search_path.h, header only: the one reading of PATH, which the
# hand-offs walk as Rotulix walks it for its commands.
target_include_directories(rotulix_extract_core PUBLIC ${PROJECT_SOURCE_DIR}/tools/extract ${ROTULIX_LAYER_INCLUDE}/base
                                                PRIVATE ${ROTULIX_ARCHIVE_INCLUDE} ${ROTULIX_LAYER_INCLUDE}/host_posix)
target_compile_definitions(rotulix_extract_core PRIVATE LIBARCHIVE_STATIC)
target_compile_options(rotulix_extract_core PRIVATE ${ROTULIX_STRICT_WARNINGS} ${_rotulix_extract_sections})
target_link_libraries(rotulix_extract_core PUBLIC rotulix_blake2 ${_rotulix_static_libs})
# The serving mode for Rotulix: the codec of its messages and the directory
# index it keeps the names of a directory in, Rotulix's own (with the system
# call table the index reads through).
target_sources(rotulix_extract_core PRIVATE
  ${PROJECT_SOURCE_DIR}/src/host/posix/extractor_protocol.cc ${PROJECT_SOURCE_DIR}/src/host/posix/directory_index.cc
  ${PROJECT_SOURCE_DIR}/src/host/posix/system_calls.cc ${PROJECT_SOURCE_DIR}/src/host/posix/signal_dispositions.cc)

# The names the extractor answers to: the `.program` of each row of its
# format table. The program is built as the first; the others link to it.
set(_rotulix_format_table ${PROJECT_SOURCE_DIR}/tools/extract/formats.cc)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_rotulix_format_table})
file(STRINGS ${_rotulix_format_table} _rotulix_rows REGEX "\\.program = \"[A-Za-z0-9_]+\"")
set(ROTULIX_EXTRACTOR_NAMES)
foreach(_row ${_rotulix_rows})
  string(REGEX REPLACE ".*\\.program = \"([A-Za-z0-9_]+)\".*" "\\1" _name "${_row}")
  list(APPEND ROTULIX_EXTRACTOR_NAMES ${_name})
endforeach()
list(POP_FRONT ROTULIX_EXTRACTOR_NAMES _rotulix_first)
if(NOT _rotulix_first STREQUAL "pkunzip")
  message(FATAL_ERROR "tools/extract/formats.cc: the first row must be pkunzip's, the program's own name")
endif()
set(_rotulix_link_commands)
foreach(_name ${ROTULIX_EXTRACTOR_NAMES})
  list(APPEND _rotulix_link_commands COMMAND ${CMAKE_COMMAND} -E create_symlink pkunzip ${ROTULIX_TOOL_DIR}/${_name})
endforeach()

add_executable(pkunzip ${PROJECT_SOURCE_DIR}/tools/extract/main.cc)
target_compile_options(pkunzip PRIVATE ${ROTULIX_STRICT_WARNINGS} ${_rotulix_extract_sections})
target_link_libraries(pkunzip PRIVATE rotulix_extract_core)
# A static program: no dynamic loader, no shared library looked up or
# relocated at each start, which cost more than the extraction itself. It
# makes no user or group look-up. Two rare paths still reach the system's
# files through libarchive: a zip whose names come in Info-ZIP's Unicode
# field sets a UTF-8 locale (its files are read), and the Unicode name of a
# RAR 4 member that libarchive decodes is converted from UTF-16 by iconv (its
# module is loaded; where it cannot be, libarchive converts by itself, and we
# never use its names). The sanitizers' runtimes cannot be linked
# statically: those builds (the sanitizers', the fuzzers') keep the C library
# shared and the C++ runtime in.
if(ROTULIX_SANITIZE OR ROTULIX_FUZZ)
  target_link_options(pkunzip PRIVATE -static-libstdc++ -static-libgcc -Wl,--gc-sections)
else()
  target_link_options(pkunzip PRIVATE -static -Wl,--gc-sections)
endif()
set_target_properties(pkunzip PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ROTULIX_TOOL_DIR})
add_custom_command(TARGET pkunzip POST_BUILD ${_rotulix_link_commands} VERBATIM)

# The list command beside build/rotulix, where Rotulix finds it last on PATH.
configure_file(${PROJECT_SOURCE_DIR}/tools/listazip.bat ${CMAKE_BINARY_DIR}/listazip.bat COPYONLY
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                   WORLD_READ WORLD_EXECUTE)

# The archive writers: RAR 4.x and RAR 5 with crafted headers and literal-only
# compressed streams, zip with the old methods and crafted members, crafted
# ARJ. No packaged tool writes RAR, so the demo needs them as much as the
# tests do. They hash RAR 5 members with our own BLAKE2sp.
file(GLOB _rotulix_writer_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tools/archive_writers/*_writer.cc)
add_library(rotulix_archive_writers STATIC ${_rotulix_writer_sources})
target_include_directories(rotulix_archive_writers PUBLIC ${PROJECT_SOURCE_DIR}/tools)
target_compile_options(rotulix_archive_writers PRIVATE ${ROTULIX_STRICT_WARNINGS})
target_link_libraries(rotulix_archive_writers PUBLIC rotulix_blake2 ${ROTULIX_STATIC_z})
add_executable(rotulix_make_rar ${PROJECT_SOURCE_DIR}/tools/archive_writers/make_demo_rar.cc)
target_link_libraries(rotulix_make_rar PRIVATE rotulix_archive_writers)
set_target_properties(rotulix_make_rar PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

# The demo directory: archives of the three kinds with code page 437
# descriptions. Typed at Rotulix's prompt: the path printed here. In a cross
# build the RAR writer runs under the toolchain's emulator, through a script.
set(_rotulix_make_rar $<TARGET_FILE:rotulix_make_rar>)
if(CMAKE_CROSSCOMPILING_EMULATOR)
  set(_rotulix_make_rar ${CMAKE_BINARY_DIR}/tools/make_rar_emulated)
  list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " _rotulix_emulator)
  file(GENERATE OUTPUT ${_rotulix_make_rar}
    CONTENT "#!/bin/sh\nexec ${_rotulix_emulator} '$<TARGET_FILE:rotulix_make_rar>' \"$@\"\n"
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endif()
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/demo/.made
  COMMAND sh ${PROJECT_SOURCE_DIR}/tools/make_demo.sh ${CMAKE_BINARY_DIR}/demo ${_rotulix_make_rar}
  DEPENDS ${PROJECT_SOURCE_DIR}/tools/make_demo.sh rotulix_make_rar
  COMMENT "Demo archives in ${CMAKE_BINARY_DIR}/demo (type that path at the prompt)"
  VERBATIM)
add_custom_target(rotulix_demo ALL DEPENDS ${CMAKE_BINARY_DIR}/demo/.made)

# make install PREFIX=DIR
install(TARGETS rotulix RUNTIME DESTINATION bin)
install(PROGRAMS ${PROJECT_SOURCE_DIR}/tools/listazip.bat DESTINATION bin)
install(TARGETS pkunzip RUNTIME DESTINATION ${ROTULIX_TOOL_SUBDIR})
install(CODE "
  set(_dir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${ROTULIX_TOOL_SUBDIR}\")
  foreach(_name ${ROTULIX_EXTRACTOR_NAMES})
    file(REMOVE \"\${_dir}/\${_name}\")
    file(CREATE_LINK pkunzip \"\${_dir}/\${_name}\" SYMBOLIC)
  endforeach()")
install(FILES ${PROJECT_SOURCE_DIR}/tools/rotulix.1 DESTINATION share/man/man1)
