# foundation: text strings, error codes and the trap model, the ends of a run,
# files, directories and commands (src/base), and the host beneath them
# (src/host: file system, processes, errno, end signals).
add_library(rotulix_foundation STATIC
  src/base/code_page.cc
  src/base/command_line.cc
  src/base/errors.cc
  src/base/files.cc
  src/base/run_end.cc
  src/base/text.cc
  src/base/trap_model.cc
  src/host/end_signals.cc
  src/host/locale.cc
  src/host/directory_index.cc
  src/host/failure.cc
  src/host/posix_file_system.cc
  src/host/posix_processes.cc
  src/host/startup_failure.cc
)
target_include_directories(rotulix_foundation PUBLIC ${PROJECT_SOURCE_DIR}/src)

if(ROTULIX_TESTS)
  add_library(rotulix_foundation_test_support STATIC
    tests/support/faulty_file_system.cc
    tests/support/recording_console_link.cc
    tests/support/temp_dir.cc
  )
  target_include_directories(rotulix_foundation_test_support PUBLIC ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(rotulix_foundation_test_support PUBLIC rotulix_foundation GTest::gtest)

  foreach(name text errors trap_model command_line files run_command run_end host_failure directory_index)
    if(NOT EXISTS ${PROJECT_SOURCE_DIR}/tests/unit/${name}_test.cc)
      continue()
    endif()
    add_executable(${name}_test tests/unit/${name}_test.cc)
    target_link_libraries(${name}_test PRIVATE rotulix_foundation_test_support GTest::gtest_main GTest::gmock)
    gtest_discover_tests(${name}_test DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 120)
  endforeach()

  # No file under src/ outside src/host/ includes a system header.
  add_test(NAME layers.no_system_headers_outside_host
           COMMAND sh ${PROJECT_SOURCE_DIR}/tests/check_layers.sh ${PROJECT_SOURCE_DIR}/src)
  # ... and the check itself refuses a tree that does.
  add_test(NAME layers.check_refuses_a_system_header_in_base
           COMMAND sh ${PROJECT_SOURCE_DIR}/tests/check_layers.sh
                   ${PROJECT_SOURCE_DIR}/tests/fixtures/layers_violation)
  set_tests_properties(layers.check_refuses_a_system_header_in_base PROPERTIES
    PASS_REGULAR_EXPRESSION "base/reaches_system.cc: includes <unistd.h>"
    FAIL_REGULAR_EXPRESSION "allowed.cc")
endif()
