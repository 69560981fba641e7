# hostile: hostile input and faults in the normal tests: archive names
# through the real /bin/sh, faults injected for real and at the host seam,
# end signals on a pseudo-terminal, hostile archives for the extractors,
# and every input the fuzzers found kept as a regression case. The fuzz
# targets themselves are cmake/fuzz.cmake's.
if(ROTULIX_TESTS)
  # Runs of the built program (copied into private trees) and of the
  # extractors, on pseudo-terminals and with redirected streams.
  add_executable(hostile_e2e_tests
    tests/e2e/faults_real_test.cc
    tests/e2e/hostile_archives_test.cc
    tests/e2e/hostile_names_test.cc
    tests/e2e/signals_pty_test.cc
    tests/support/private_tree.cc
    tests/support/tool_run.cc
  )
  target_include_directories(hostile_e2e_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(hostile_e2e_tests PRIVATE
    rotulix_listing rotulix_pty_screen rotulix_archive_writers GTest::gtest_main)
  target_compile_definitions(hostile_e2e_tests PRIVATE
    ROTULIX_BINARY="$<TARGET_FILE:rotulix>"
    ROTULIX_TOOL_DIR="${CMAKE_BINARY_DIR}/${ROTULIX_TOOL_SUBDIR}")
  add_dependencies(hostile_e2e_tests rotulix pkunzip)
  gtest_discover_tests(hostile_e2e_tests DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 300)

  # Whole runs of the listing builder in-process, faults injected at the
  # host seam.
  add_executable(faults_seam_tests
    tests/e2e/faults_seam_test.cc
    tests/support/fake_display.cc
  )
  target_include_directories(faults_seam_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(faults_seam_tests PRIVATE
    rotulix_listing rotulix_foundation_test_support GTest::gtest_main)
  gtest_discover_tests(faults_seam_tests DISCOVERY_TIMEOUT 30)
endif()
