# tools: the outside programs Rotulix runs and ships with it: the list command
# listazip.bat, the extractor (one program under the names pkunzip, unrar and
# arj, in the tool directory build/libexec/rotulix), the man page, the demo
# directory build/demo, and the install rules for the whole program.

get_filename_component(ROTULIX_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
set(ROTULIX_TOOL_DIR ${CMAKE_BINARY_DIR}/${ROTULIX_TOOL_SUBDIR})

# libarchive and the decoders it needs, linked statically: the shared library
# pulls in libxml2 and ICU at every start, which costs more than the whole
# extraction of a description. Only the zip, rar and rar5 readers get linked.
set(_rotulix_static_libs)
foreach(_lib archive nettle lzma zstd bz2 z)
  find_library(ROTULIX_STATIC_${_lib} NAMES lib${_lib}.a REQUIRED)
  list(APPEND _rotulix_static_libs ${ROTULIX_STATIC_${_lib}})
endforeach()
find_path(ROTULIX_ARCHIVE_INCLUDE archive.h REQUIRED)

add_library(rotulix_extract_core STATIC
  ${ROTULIX_ROOT}/tools/extract/arj.cc
  ${ROTULIX_ROOT}/tools/extract/arj_headers.cc
  ${ROTULIX_ROOT}/tools/extract/byte_source.cc
  ${ROTULIX_ROOT}/tools/extract/handoff.cc
  ${ROTULIX_ROOT}/tools/extract/member_data.cc
  ${ROTULIX_ROOT}/tools/extract/member_match.cc
  ${ROTULIX_ROOT}/tools/extract/output_file.cc
  ${ROTULIX_ROOT}/tools/extract/rar_headers.cc
  ${ROTULIX_ROOT}/tools/extract/request.cc
  ${ROTULIX_ROOT}/tools/extract/zip_rar.cc)
target_include_directories(rotulix_extract_core PUBLIC ${ROTULIX_ROOT}/tools/extract
                                                PRIVATE ${ROTULIX_ARCHIVE_INCLUDE})
target_compile_definitions(rotulix_extract_core PRIVATE LIBARCHIVE_STATIC)
target_link_libraries(rotulix_extract_core PUBLIC ${_rotulix_static_libs})

add_executable(pkunzip ${ROTULIX_ROOT}/tools/extract/main.cc)
target_link_libraries(pkunzip PRIVATE rotulix_extract_core)
# The C++ runtime linked in too: loading and relocating libstdc++ at every
# start would cost about as much as the whole extraction.
target_link_options(pkunzip PRIVATE -static-libstdc++ -static-libgcc)
set_target_properties(pkunzip PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ROTULIX_TOOL_DIR})
add_custom_command(TARGET pkunzip POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E create_symlink pkunzip ${ROTULIX_TOOL_DIR}/unrar
  COMMAND ${CMAKE_COMMAND} -E create_symlink pkunzip ${ROTULIX_TOOL_DIR}/arj
  VERBATIM)

# The list command beside build/rotulix, where Rotulix finds it last on PATH.
configure_file(${ROTULIX_ROOT}/tools/listazip.bat ${CMAKE_BINARY_DIR}/listazip.bat COPYONLY
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                   WORLD_READ WORLD_EXECUTE)

# The archive writers of the tests: stored RAR 4.x and RAR 5, zip with the old
# methods and crafted members, crafted ARJ. The demo uses the RAR one too: no
# packaged tool writes RAR.
add_library(rotulix_archive_writers STATIC
  ${ROTULIX_ROOT}/tests/support/rar_writer.cc
  ${ROTULIX_ROOT}/tests/support/zip_writer.cc
  ${ROTULIX_ROOT}/tests/support/arj_writer.cc)
target_include_directories(rotulix_archive_writers PUBLIC ${ROTULIX_ROOT}/tests)
target_link_libraries(rotulix_archive_writers PUBLIC ${ROTULIX_STATIC_z})
add_executable(rotulix_make_rar ${ROTULIX_ROOT}/tools/make_demo_rar.cc)
target_link_libraries(rotulix_make_rar PRIVATE rotulix_archive_writers)
set_target_properties(rotulix_make_rar PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

# The demo directory: archives of the three kinds with code page 437
# descriptions. Typed at Rotulix's prompt: the path printed here.
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/demo/.made
  COMMAND sh ${ROTULIX_ROOT}/tools/make_demo.sh ${CMAKE_BINARY_DIR}/demo
          $<TARGET_FILE:rotulix_make_rar>
  DEPENDS ${ROTULIX_ROOT}/tools/make_demo.sh rotulix_make_rar
  COMMENT "Demo archives in ${CMAKE_BINARY_DIR}/demo (type that path at the prompt)"
  VERBATIM)
add_custom_target(rotulix_demo ALL DEPENDS ${CMAKE_BINARY_DIR}/demo/.made)

# make install PREFIX=DIR
if(TARGET rotulix)
  install(TARGETS rotulix RUNTIME DESTINATION bin)
endif()
install(PROGRAMS ${ROTULIX_ROOT}/tools/listazip.bat DESTINATION bin)
install(TARGETS pkunzip RUNTIME DESTINATION ${ROTULIX_TOOL_SUBDIR})
install(CODE "
  set(_dir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${ROTULIX_TOOL_SUBDIR}\")
  foreach(_name unrar arj)
    file(REMOVE \"\${_dir}/\${_name}\")
    file(CREATE_LINK pkunzip \"\${_dir}/\${_name}\" SYMBOLIC)
  endforeach()")
install(FILES ${ROTULIX_ROOT}/tools/rotulix.1 DESTINATION share/man/man1)

if(ROTULIX_TESTS)
  add_executable(rotulix_tools_unit_tests
    ${ROTULIX_ROOT}/tests/unit/arj_headers_test.cc
    ${ROTULIX_ROOT}/tests/unit/extract_pieces_test.cc
    ${ROTULIX_ROOT}/tests/unit/rar_headers_test.cc
    ${ROTULIX_ROOT}/tests/support/tool_run.cc)
  target_link_libraries(rotulix_tools_unit_tests PRIVATE rotulix_extract_core rotulix_archive_writers GTest::gtest_main)
  gtest_discover_tests(rotulix_tools_unit_tests)

  add_executable(rotulix_archives_e2e_tests
    ${ROTULIX_ROOT}/tests/e2e/archives_extractor_test.cc
    ${ROTULIX_ROOT}/tests/e2e/archives_listazip_test.cc
    ${ROTULIX_ROOT}/tests/e2e/archives_rotulix_test.cc
    ${ROTULIX_ROOT}/tests/support/archive_maker.cc
    ${ROTULIX_ROOT}/tests/support/tool_run.cc)
  target_link_libraries(rotulix_archives_e2e_tests PRIVATE rotulix_archive_writers GTest::gtest_main)
  target_include_directories(rotulix_archives_e2e_tests PRIVATE ${ROTULIX_ROOT}/tests)
  if(TARGET rotulix)
    set(_rotulix_exe $<TARGET_FILE:rotulix>)
    add_dependencies(rotulix_archives_e2e_tests rotulix)
  else()
    set(_rotulix_exe "")
  endif()
  add_dependencies(rotulix_archives_e2e_tests pkunzip)
  target_compile_definitions(rotulix_archives_e2e_tests PRIVATE
    ROTULIX_EXE="${_rotulix_exe}"
    ROTULIX_TOOL_DIR="${ROTULIX_TOOL_DIR}"
    ROTULIX_LISTAZIP="${ROTULIX_ROOT}/tools/listazip.bat"
    ROTULIX_SOURCE_DIR="${ROTULIX_ROOT}"
    ROTULIX_BINARY_DIR="${CMAKE_BINARY_DIR}"
    ROTULIX_CMAKE="${CMAKE_COMMAND}")
  gtest_discover_tests(rotulix_archives_e2e_tests DISCOVERY_TIMEOUT 30)
endif()
