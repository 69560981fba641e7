# console: the console dialogue (screen model, reply editor, reply rules) in
# src/base, the terminal beneath it in src/host, and their tests: unit tests
# on a fake display, and end-to-end runs of console_probe on a pseudo-terminal
# read through libvterm (the harness rotulix_pty_screen, reused by others).

add_library(rotulix_console STATIC
  src/base/console.cc
  src/base/keys.cc
  src/base/reply_editor.cc
  src/base/reply_rules.cc
  src/base/screen.cc
  src/host/key_decoder.cc
  src/host/terminal.cc
  src/host/tty_streams.cc
)
target_include_directories(rotulix_console PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(rotulix_console PUBLIC rotulix_foundation)

if(ROTULIX_TESTS)
  pkg_check_modules(VTERM REQUIRED IMPORTED_TARGET vterm)

  # The pseudo-terminal harness: forkpty + libvterm, and redirected runs.
  add_library(rotulix_pty_screen STATIC
    tests/support/pty_screen.cc
  )
  target_include_directories(rotulix_pty_screen PUBLIC ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(rotulix_pty_screen PUBLIC PkgConfig::VTERM util)

  # A small program that drives the console on its own, for the end-to-end tests.
  add_executable(console_probe tests/support/console_probe.cc)
  target_link_libraries(console_probe PRIVATE rotulix_console)

  add_executable(console_unit_tests
    tests/support/fake_display.cc
    tests/unit/screen_test.cc
    tests/unit/console_test.cc
    tests/unit/reply_editor_test.cc
    tests/unit/reply_rules_test.cc
    tests/unit/key_decoder_test.cc
  )
  target_include_directories(console_unit_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(console_unit_tests PRIVATE rotulix_console GTest::gtest_main)
  gtest_discover_tests(console_unit_tests DISCOVERY_TIMEOUT 30)

  add_executable(console_e2e_tests
    tests/e2e/console_pty_test.cc
    tests/e2e/console_redirected_test.cc
  )
  target_link_libraries(console_e2e_tests PRIVATE rotulix_pty_screen GTest::gtest_main)
  target_compile_definitions(console_e2e_tests PRIVATE
    CONSOLE_PROBE="$<TARGET_FILE:console_probe>")
  add_dependencies(console_e2e_tests console_probe)
  gtest_discover_tests(console_e2e_tests DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 120)
endif()
