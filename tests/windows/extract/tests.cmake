# The tests of what the Windows release ships, under Wine:
#   windows_extract_tests   the extractors on real archives, and their
#                           hand-offs to stand-in readers on PATH;
#   windows_whole_run_tests the zip unpacked, its programs started from
#                           there, and a whole run compared with the Linux
#                           build's listing of the same area.
# Included by cmake/windows.cmake after tests/windows/tests.cmake, whose
# test support and fixtures it uses.

# The archive writers, for Windows: they make the fixtures in the tests.
file(GLOB _rotulix_win_writer_sources CONFIGURE_DEPENDS ${ROTULIX_ROOT}/tools/archive_writers/*_writer.cc)
add_library(rotulix_win_archive_writers STATIC ${_rotulix_win_writer_sources}
  ${ROTULIX_ROOT}/tools/extract/blake2s.cc ${ROTULIX_ROOT}/tools/extract/blake2sp.cc)
target_include_directories(rotulix_win_archive_writers PUBLIC ${ROTULIX_ROOT}/tools
  PRIVATE ${ROTULIX_ROOT}/tools/extract ${ROTULIX_WINDOWS_DEPS}/include)
target_link_libraries(rotulix_win_archive_writers PUBLIC ${ROTULIX_WINDOWS_DEPS}/lib/libz.a)

add_executable(stand_in_reader ${ROTULIX_ROOT}/tests/windows/extract/programs/stand_in_reader.cc)
target_link_options(stand_in_reader PRIVATE -municode)

add_executable(windows_extract_tests ${ROTULIX_ROOT}/tests/windows/extract/extractor_test.cc
  ${ROTULIX_ROOT}/tests/windows/extract/handoff_test.cc ${ROTULIX_ROOT}/tests/windows/extract/program_run.cc)
target_link_libraries(windows_extract_tests PRIVATE rotulix_windows_test_support rotulix_win_archive_writers gtest_main)
target_compile_definitions(windows_extract_tests PRIVATE
  ROTULIX_WINDOWS_EXTRACTORS="Z:${CMAKE_BINARY_DIR}" ROTULIX_WINDOWS_FIXTURES="Z:${CMAKE_BINARY_DIR}/fixtures"
  ROTULIX_STAND_IN_READER="Z:$<TARGET_FILE:stand_in_reader>")
add_dependencies(windows_extract_tests pkunzip stand_in_reader rotulix_windows_fixtures)
gtest_discover_tests(windows_extract_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 300)

# The Linux build whose listing the whole runs must equal (make build).
set(ROTULIX_LINUX_BUILD ${ROTULIX_ROOT}/build CACHE PATH "the Linux build the whole runs are compared with")
add_test(NAME windows_release.unpack
  COMMAND sh -c "rm -rf unpacked && mkdir unpacked && cd unpacked && '${CMAKE_COMMAND}' -E tar xf '${ROTULIX_WINDOWS_ZIP}'"
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
add_test(NAME windows_release.linux_reference
  COMMAND sh ${ROTULIX_ROOT}/tests/windows/extract/linux_reference.sh ${ROTULIX_ROOT} ${ROTULIX_LINUX_BUILD}
          ${CMAKE_BINARY_DIR}/whole-run)
set_tests_properties(windows_release.unpack windows_release.linux_reference PROPERTIES
  FIXTURES_SETUP windows_release TIMEOUT 900)

add_executable(windows_whole_run_tests ${ROTULIX_ROOT}/tests/windows/extract/whole_run_test.cc
  ${ROTULIX_ROOT}/tests/windows/extract/program_run.cc)
target_link_libraries(windows_whole_run_tests PRIVATE rotulix_windows_test_support gtest_main)
target_compile_definitions(windows_whole_run_tests PRIVATE
  ROTULIX_WINDOWS_UNPACKED="Z:${CMAKE_BINARY_DIR}/unpacked"
  ROTULIX_WINDOWS_LINUX_REFERENCE="Z:${CMAKE_BINARY_DIR}/whole-run" ROTULIX_WINDOWS_VERSION="${PROJECT_VERSION}")
add_dependencies(windows_whole_run_tests rotulix_windows_zip)
gtest_discover_tests(windows_whole_run_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
                     PROPERTIES TIMEOUT 300 FIXTURES_REQUIRED windows_release)
