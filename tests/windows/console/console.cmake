# The Windows build's console under Wine on a pseudo-terminal: a Linux test
# program (the libvterm harness of tests/support) that starts rotulix.exe
# with wine and reads the screen's cells. It is built only in a Linux build
# configured with ROTULIX_WINDOWS_BUILD, the Windows build's directory,
# whose rotulix.exe, test install and Wine prefix it uses; make
# test-windows configures one in build/windows-console, so that make test
# never needs Wine.
# Only the harness's own pieces are built with it, not the whole test
# support.
find_program(ROTULIX_WINE_PROGRAM wine REQUIRED)
add_executable(windows_console_tests
  ${PROJECT_SOURCE_DIR}/tests/windows/console/wine_console_test.cc
  ${PROJECT_SOURCE_DIR}/tests/support/pty_screen.cc
  ${PROJECT_SOURCE_DIR}/tests/support/vterm_screen.cc
  ${PROJECT_SOURCE_DIR}/tests/support/scratch_dir.cc
  ${PROJECT_SOURCE_DIR}/tests/support/test_files.cc)
target_include_directories(windows_console_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(windows_console_tests PRIVATE rotulix_host_posix PkgConfig::VTERM util GTest::gtest_main)
target_compile_definitions(windows_console_tests PRIVATE
  ROTULIX_WINE="${ROTULIX_WINE_PROGRAM}"
  ROTULIX_WINE_PREFIX="${ROTULIX_WINDOWS_BUILD}/wine"
  ROTULIX_WINDOWS_INSTALL="${ROTULIX_WINDOWS_BUILD}/test-install")
gtest_discover_tests(windows_console_tests DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 300)
