# What the Windows build ships beside rotulix.exe: the extractor (one
# program as pkunzip.exe, copied as unrar.exe and arj.exe, the names of
# the rows of its format table), tools/windows/listazip.bat and the text
# manual, packed as build/windows/rotulix-VERSION-win64.zip.
#
# The extractor is the Linux one's sources: every file of tools/extract/
# but those that reach POSIX, named once below, whose Windows versions
# behind the same headers are tools/extract/windows/*.cc.

set(ROTULIX_EXTRACT_POSIX_SOURCES
  main.cc              # the entry: argv as bytes (windows/main.cc reads the wide command line)
  call_system.cc       # the process set up, the archive opened
  read_at.cc           # pread (windows/file_reads.cc reads with overlapped ReadFile)
  archive_copy.cc      # memfd_create and sendfile
  libarchive_open.cc   # lseek and libarchive's own reads of the descriptor
  handoff.cc           # posix_spawn, process groups, prlimit
  output_file.cc       # O_TMPFILE, linkat, renameat2
  stale_removal.cc     # every spelling of a name on a case-sensitive file system
  serve.cc)            # the resident mode Rotulix's POSIX host starts: none on Windows

file(GLOB _rotulix_win_extract_sources CONFIGURE_DEPENDS ${ROTULIX_ROOT}/tools/extract/*.cc)
foreach(_posix ${ROTULIX_EXTRACT_POSIX_SOURCES})
  list(REMOVE_ITEM _rotulix_win_extract_sources ${ROTULIX_ROOT}/tools/extract/${_posix})
endforeach()
file(GLOB _rotulix_win_extract_twins CONFIGURE_DEPENDS ${ROTULIX_ROOT}/tools/extract/windows/*.cc)

set(_rotulix_deps_libs
  ${ROTULIX_WINDOWS_DEPS}/lib/libarchive_static.a ${ROTULIX_WINDOWS_DEPS}/lib/libzstd.a
  ${ROTULIX_WINDOWS_DEPS}/lib/liblzma.a ${ROTULIX_WINDOWS_DEPS}/lib/libbz2.a ${ROTULIX_WINDOWS_DEPS}/lib/libz.a)

# The wide names and the C runtime's argument rules of the Windows host,
# as the host converts and quotes them.
add_library(rotulix_win_extract_core STATIC ${_rotulix_win_extract_sources} ${_rotulix_win_extract_twins}
  ${ROTULIX_ROOT}/src/host/windows/wide_text.cc ${ROTULIX_ROOT}/src/host/windows/cmd_line.cc)
target_include_directories(rotulix_win_extract_core PUBLIC ${ROTULIX_ROOT}/tools/extract
  ${ROTULIX_LAYER_INCLUDE}/base ${ROTULIX_LAYER_INCLUDE}/host_windows
  PRIVATE ${ROTULIX_WINDOWS_DEPS}/include)
# 64-bit file sizes in struct stat; libarchive linked static.
target_compile_definitions(rotulix_win_extract_core PUBLIC _FILE_OFFSET_BITS=64 PRIVATE LIBARCHIVE_STATIC)
target_compile_options(rotulix_win_extract_core PRIVATE ${ROTULIX_STRICT_WARNINGS})
target_link_libraries(rotulix_win_extract_core PUBLIC ${_rotulix_deps_libs})

add_executable(pkunzip ${ROTULIX_ROOT}/tools/extract/windows/main.cc)
target_compile_options(pkunzip PRIVATE ${ROTULIX_STRICT_WARNINGS})
target_link_libraries(pkunzip PRIVATE rotulix_win_extract_core)
target_link_options(pkunzip PRIVATE -municode)

# The names from the `.program` fields of the format table; the first is
# the program's own.
set(_rotulix_format_table ${ROTULIX_ROOT}/tools/extract/formats.cc)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_rotulix_format_table})
file(STRINGS ${_rotulix_format_table} _rotulix_rows REGEX "\\.program = \"[A-Za-z0-9_]+\"")
set(ROTULIX_WINDOWS_EXTRACTORS)
foreach(_row ${_rotulix_rows})
  string(REGEX REPLACE ".*\\.program = \"([A-Za-z0-9_]+)\".*" "\\1" _name "${_row}")
  list(APPEND ROTULIX_WINDOWS_EXTRACTORS ${_name}.exe)
endforeach()
set(_rotulix_copies)
foreach(_exe ${ROTULIX_WINDOWS_EXTRACTORS})
  if(NOT _exe STREQUAL "pkunzip.exe")
    list(APPEND _rotulix_copies COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:pkunzip> ${CMAKE_BINARY_DIR}/${_exe})
  endif()
endforeach()
add_custom_command(TARGET pkunzip POST_BUILD ${_rotulix_copies} VERBATIM)

# The release: the programs, the list command and the manual with CR LF,
# at the top of the zip, as they are unpacked into the sysop's folder.
set(ROTULIX_WINDOWS_ZIP ${CMAKE_BINARY_DIR}/rotulix-${PROJECT_VERSION}-win64.zip)
set(_rotulix_stage ${CMAKE_BINARY_DIR}/release)
set(ROTULIX_WINDOWS_ZIP_FILES rotulix.exe ${ROTULIX_WINDOWS_EXTRACTORS} listazip.bat rotulix.txt)
set(_rotulix_stage_copies)
foreach(_exe ${ROTULIX_WINDOWS_EXTRACTORS})
  list(APPEND _rotulix_stage_copies COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:pkunzip> ${_rotulix_stage}/${_exe})
endforeach()
# Without their debugging sections, which are most of each program.
set(_rotulix_stage_strip)
if(CMAKE_STRIP)
  foreach(_exe rotulix.exe ${ROTULIX_WINDOWS_EXTRACTORS})
    list(APPEND _rotulix_stage_strip COMMAND ${CMAKE_STRIP} --strip-debug ${_rotulix_stage}/${_exe})
  endforeach()
endif()
add_custom_command(OUTPUT ${ROTULIX_WINDOWS_ZIP}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${_rotulix_stage}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_rotulix_stage}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:rotulix> ${ROTULIX_ROOT}/tools/windows/listazip.bat ${_rotulix_stage}
  ${_rotulix_stage_copies}
  ${_rotulix_stage_strip}
  COMMAND ${CMAKE_COMMAND} -DIN=${ROTULIX_ROOT}/tools/windows/rotulix.txt -DOUT=${_rotulix_stage}/rotulix.txt
          -DVERSION=${PROJECT_VERSION} -P ${ROTULIX_ROOT}/cmake/windows_manual.cmake
  COMMAND ${CMAKE_COMMAND} -E rm -f ${ROTULIX_WINDOWS_ZIP}
  COMMAND ${CMAKE_COMMAND} -E chdir ${_rotulix_stage} ${CMAKE_COMMAND} -E tar cf ${ROTULIX_WINDOWS_ZIP} --format=zip
          ${ROTULIX_WINDOWS_ZIP_FILES}
  DEPENDS rotulix pkunzip ${ROTULIX_ROOT}/tools/windows/listazip.bat ${ROTULIX_ROOT}/tools/windows/rotulix.txt
          ${ROTULIX_ROOT}/cmake/windows_manual.cmake
  COMMENT "Packing ${ROTULIX_WINDOWS_ZIP}"
  VERBATIM)
add_custom_target(rotulix_windows_zip ALL DEPENDS ${ROTULIX_WINDOWS_ZIP})
