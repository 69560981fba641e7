# The tests of the Windows build, run under Wine through CTest (the
# toolchain's CMAKE_CROSSCOMPILING_EMULATOR). One binary per test folder,
# as on Linux, taking every *_test.cc of the folder except those that test
# the POSIX host or reach POSIX themselves (named below, with why).
#
#   tests/unit/base/*_test.cc    -> build/windows/unit_base_tests.exe
#   tests/unit/listing/*_test.cc -> build/windows/unit_listing_tests.exe
#   tests/unit/host/*_test.cc    -> build/windows/unit_host_tests.exe (the portable part)
#   tests/windows/*_test.cc      -> build/windows/windows_host_tests.exe (the Windows host)

enable_testing()
include(GoogleTest)

# GoogleTest from Debian's source package (googletest), built for Windows.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# The harness pieces that need no POSIX header, and Windows versions of the
# scratch directories and whole files (tests/windows/support/), behind the
# same headers. Tests reach the Windows host's own headers.
file(GLOB _rotulix_windows_support_sources CONFIGURE_DEPENDS ${ROTULIX_ROOT}/tests/windows/support/*.cc)
add_library(rotulix_windows_test_support STATIC
  ${ROTULIX_ROOT}/tests/support/fake_display.cc
  ${ROTULIX_ROOT}/tests/support/recording_console_link.cc
  ${_rotulix_windows_support_sources})
target_include_directories(rotulix_windows_test_support PUBLIC ${ROTULIX_ROOT}/tests)
target_link_libraries(rotulix_windows_test_support PUBLIC rotulix_listing rotulix_host rotulix_host_windows gtest gmock)

# Tests left out, each for what it reaches:
set(ROTULIX_WINDOWS_SKIPPED_TESTS
  # iconv, the Linux build's reference for the code page
  unit/base/code_page_test.cc
  # the file module over the POSIX host's files and processes
  unit/base/directories_test.cc
  unit/base/file_table_test.cc
  unit/base/run_end_test.cc
  # SIGHUP and SIGTERM ends of a run, the POSIX shell's commands
  unit/listing/program_test.cc
  # the POSIX terminal's modes on a pseudo-terminal
  unit/host/terminal_modes_test.cc
  # checks the writer's bytes on libvterm, which is not built for Windows
  unit/host/terminal_writer_test.cc)

function(rotulix_windows_test_binary name folder)
  file(GLOB sources CONFIGURE_DEPENDS ${ROTULIX_ROOT}/tests/${folder}/*_test.cc)
  foreach(skipped ${ROTULIX_WINDOWS_SKIPPED_TESTS})
    list(REMOVE_ITEM sources ${ROTULIX_ROOT}/tests/${skipped})
  endforeach()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE rotulix_windows_test_support ${ARGN} gtest_main)
  # Found when CTest starts, under Wine (make windows itself needs no Wine).
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
                       PROPERTIES TIMEOUT 300)
endfunction()

rotulix_windows_test_binary(unit_base_tests unit/base)
rotulix_windows_test_binary(unit_listing_tests unit/listing)
rotulix_windows_test_binary(unit_host_tests unit/host)
rotulix_windows_test_binary(windows_host_tests windows)

# Whole runs: rotulix.exe, listazip.bat and a stand-in under each
# extractor's name, in one directory as the zip installs them.
add_executable(stand_in_extractor ${ROTULIX_ROOT}/tests/windows/programs/stand_in_extractor.cc)
target_link_libraries(stand_in_extractor PRIVATE shell32)
set(ROTULIX_WINDOWS_TEST_INSTALL ${CMAKE_BINARY_DIR}/test-install)
add_custom_target(rotulix_windows_test_install
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ROTULIX_WINDOWS_TEST_INSTALL}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:rotulix> ${ROTULIX_ROOT}/tools/windows/listazip.bat
          ${ROTULIX_WINDOWS_TEST_INSTALL}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:stand_in_extractor> ${ROTULIX_WINDOWS_TEST_INSTALL}/pkunzip.exe
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:stand_in_extractor> ${ROTULIX_WINDOWS_TEST_INSTALL}/unrar.exe
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:stand_in_extractor> ${ROTULIX_WINDOWS_TEST_INSTALL}/arj.exe
  DEPENDS rotulix stand_in_extractor ${ROTULIX_ROOT}/tools/windows/listazip.bat
  VERBATIM)
add_dependencies(windows_host_tests rotulix_windows_test_install)
# The directory as the programs under Wine see it: the host's / is Z:.
target_compile_definitions(windows_host_tests PRIVATE ROTULIX_WINDOWS_INSTALL="Z:${ROTULIX_WINDOWS_TEST_INSTALL}")

# The libraries of scripts/windows/deps.sh, on zips that Debian's zip
# makes here (deflate and bzip2: 40 like lines, which zip compresses
# rather than stores), read under Wine.
if(ROTULIX_WINDOWS_DEPS)
  set(_rotulix_fixtures ${CMAKE_BINARY_DIR}/fixtures)
  add_custom_command(OUTPUT ${_rotulix_fixtures}/deflate.zip ${_rotulix_fixtures}/bzip2.zip
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_rotulix_fixtures}
    COMMAND sh -c "cd '${_rotulix_fixtures}' && rm -f deflate.zip bzip2.zip && i=0 && while [ $i -lt 40 ]; do printf 'Juego de naves para dos jugadores\\r\\n'; i=$((i+1)); done >file_id.diz && zip -q -X deflate.zip file_id.diz && zip -q -X -Z bzip2 bzip2.zip file_id.diz && rm file_id.diz"
    VERBATIM)
  add_custom_target(rotulix_windows_fixtures DEPENDS ${_rotulix_fixtures}/deflate.zip ${_rotulix_fixtures}/bzip2.zip)
  add_executable(windows_libraries_tests ${ROTULIX_ROOT}/tests/windows/libraries/libarchive_test.cc)
  target_include_directories(windows_libraries_tests PRIVATE ${ROTULIX_WINDOWS_DEPS}/include)
  target_compile_definitions(windows_libraries_tests PRIVATE LIBARCHIVE_STATIC
                             ROTULIX_WINDOWS_FIXTURES="Z:${_rotulix_fixtures}")
  target_link_libraries(windows_libraries_tests PRIVATE
    ${ROTULIX_WINDOWS_DEPS}/lib/libarchive_static.a ${ROTULIX_WINDOWS_DEPS}/lib/libzstd.a
    ${ROTULIX_WINDOWS_DEPS}/lib/liblzma.a ${ROTULIX_WINDOWS_DEPS}/lib/libbz2.a ${ROTULIX_WINDOWS_DEPS}/lib/libz.a
    gtest_main)
  add_dependencies(windows_libraries_tests rotulix_windows_fixtures)
  gtest_discover_tests(windows_libraries_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 300)
endif()
