# The fuzz targets, one per parser or editor that reads what strangers
# wrote, and the library each one tests. cmake/fuzz.cmake builds them for
# libFuzzer (make fuzz); cmake/tests.cmake builds them with a replay main of
# our own for CTest, which feeds them their seed corpus and the findings
# kept as regression inputs.
set(ROTULIX_FUZZ_TARGETS line_reader description run reply console_reply key_decoder arj_headers rar_headers
                          zip_headers arj_decoder)
set(_rotulix_fuzz_libs_line_reader rotulix_base)
set(_rotulix_fuzz_libs_description rotulix_listing)
set(_rotulix_fuzz_libs_run rotulix_listing)
set(_rotulix_fuzz_libs_reply rotulix_host)
set(_rotulix_fuzz_libs_console_reply rotulix_host)
set(_rotulix_fuzz_libs_key_decoder rotulix_host_posix)
set(_rotulix_fuzz_libs_arj_headers rotulix_extract_core rotulix_archive_writers)
set(_rotulix_fuzz_libs_rar_headers rotulix_extract_core rotulix_archive_writers)
set(_rotulix_fuzz_libs_zip_headers rotulix_extract_core rotulix_archive_writers)
set(_rotulix_fuzz_libs_arj_decoder rotulix_extract_core)

# What a fuzz target's sources see: fuzz/ (the text-file model), the
# layers' include roots (through its library), tests/ (support/memory_host.h
# and the tables of cases that the models share with the unit tests), the
# extractor's own sources and tools/ (the archive writers).
function(rotulix_fuzz_target_setup target name)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/fuzz ${PROJECT_SOURCE_DIR}/src
                                               ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/tools/extract
                                               ${PROJECT_SOURCE_DIR}/tools)
  target_link_libraries(${target} PRIVATE ${_rotulix_fuzz_libs_${name}})
endfunction()
