# tests/: one test binary per test folder, named by its path:
#   tests/unit/base/*_test.cc   -> build/unit_base_tests
#   tests/unit/host/posix/*_test.cc -> build/unit_host_posix_tests
#   tests/e2e/archives/*_test.cc -> build/e2e_archives_tests
# unit/ tests one module at a time over fakes and the host seam; e2e/ runs
# the built programs on pseudo-terminals, with redirected streams, real
# archives, hostile input and faults. tests/support/ is the shared harness.

enable_testing()
find_package(GTest REQUIRED)
include(GoogleTest)
pkg_check_modules(VTERM REQUIRED IMPORTED_TARGET vterm)

file(GLOB _rotulix_support_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/support/*.cc)
add_library(rotulix_test_support STATIC ${_rotulix_support_sources})
target_include_directories(rotulix_test_support PUBLIC ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(rotulix_test_support PUBLIC
  rotulix_listing rotulix_host_posix rotulix_archive_writers PkgConfig::VTERM util GTest::gtest GTest::gmock)
# Where the built programs are, for the tests that run them.
target_compile_definitions(rotulix_test_support PUBLIC
  ROTULIX_BINARY="$<TARGET_FILE:rotulix>"
  ROTULIX_TOOL_DIR="${ROTULIX_TOOL_DIR}"
  ROTULIX_BINARY_DIR="${CMAKE_BINARY_DIR}"
  ROTULIX_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
  ROTULIX_CMAKE="${CMAKE_COMMAND}"
  CONSOLE_PROBE="$<TARGET_FILE:console_probe>"
  ARG_RECORDER="$<TARGET_FILE:arg_recorder>"
  LIBB2_BLAKE2SP="$<TARGET_FILE:libb2_blake2sp>")

# A small program that drives the console on its own, for the console's
# end-to-end tests.
add_executable(console_probe ${PROJECT_SOURCE_DIR}/tests/programs/console_probe.cc)
target_link_libraries(console_probe PRIVATE rotulix_host_posix)
# A program that writes down its arguments, its environment and nothing
# else, for the tests that compare two ways of starting it.
add_executable(arg_recorder ${PROJECT_SOURCE_DIR}/tests/programs/arg_recorder.cc)
# libb2's BLAKE2sp in a process of its own, the reference for ours.
find_path(ROTULIX_B2_INCLUDE blake2.h REQUIRED)
find_library(ROTULIX_B2 NAMES b2 REQUIRED)
add_executable(libb2_blake2sp ${PROJECT_SOURCE_DIR}/tests/programs/libb2_blake2sp.c)
target_include_directories(libb2_blake2sp PRIVATE ${ROTULIX_B2_INCLUDE})
target_link_libraries(libb2_blake2sp PRIVATE ${ROTULIX_B2})

function(rotulix_test_binary kind area)
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${kind}/${area}/*_test.cc)
  string(REPLACE "/" "_" name ${kind}_${area}_tests)
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE rotulix_test_support ${ARGN} GTest::gtest_main)
  add_dependencies(${name} rotulix pkunzip console_probe arg_recorder libb2_blake2sp)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 300)
endfunction()

rotulix_test_binary(unit base)
rotulix_test_binary(unit host)
rotulix_test_binary(unit host/posix)
rotulix_test_binary(unit listing)
rotulix_test_binary(unit extract rotulix_extract_core)
rotulix_test_binary(e2e console)
rotulix_test_binary(e2e listing)
rotulix_test_binary(e2e archives)
rotulix_test_binary(e2e hostile)

# The Windows build's console under Wine, only where that build is named.
set(ROTULIX_WINDOWS_BUILD "" CACHE PATH "the Windows build (build/windows) whose console to test under Wine")
if(ROTULIX_WINDOWS_BUILD)
  include(${PROJECT_SOURCE_DIR}/tests/windows/console/console.cmake)
endif()

# The fuzz targets with the replay main of fuzz/replay_main.cc instead of
# libFuzzer: one test per target feeds it every file of its seed corpus and
# of its kept findings, in the ordinary and the sanitizer build. Four
# targets use libFuzzer's FuzzedDataProvider.h, a header only, which clang's
# runtime package ships; it is reached through an include root of its own,
# as the rest of clang's include folder must not meet gcc.
include(${PROJECT_SOURCE_DIR}/cmake/fuzz_targets.cmake)
file(GLOB _rotulix_fdp_candidates /usr/lib/llvm-*/lib/clang/*/include/fuzzer/FuzzedDataProvider.h)
if(_rotulix_fdp_candidates)
  list(SORT _rotulix_fdp_candidates COMPARE NATURAL ORDER DESCENDING)
  list(GET _rotulix_fdp_candidates 0 _rotulix_fdp)
  get_filename_component(_rotulix_fdp_dir ${_rotulix_fdp} DIRECTORY)
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/include/fuzz)
  file(CREATE_LINK ${_rotulix_fdp_dir} ${CMAKE_BINARY_DIR}/include/fuzz/fuzzer SYMBOLIC)
endif()
foreach(_target ${ROTULIX_FUZZ_TARGETS})
  file(STRINGS ${PROJECT_SOURCE_DIR}/fuzz/${_target}_fuzz.cc _uses_fdp REGEX "FuzzedDataProvider.h")
  if(_uses_fdp AND NOT _rotulix_fdp_candidates)
    message(FATAL_ERROR "fuzz/${_target}_fuzz.cc cannot be replayed: no FuzzedDataProvider.h "
                        "(Debian's libclang-rt-dev, in scripts/packages.txt)")
  endif()
  add_executable(${_target}_replay ${PROJECT_SOURCE_DIR}/fuzz/${_target}_fuzz.cc ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cc)
  rotulix_fuzz_target_setup(${_target}_replay ${_target})
  target_include_directories(${_target}_replay PRIVATE ${CMAKE_BINARY_DIR}/include/fuzz)
  set_target_properties(${_target}_replay PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  add_test(NAME fuzz_replay.${_target}
           COMMAND ${_target}_replay ${PROJECT_SOURCE_DIR}/fuzz/corpus/${_target} ${PROJECT_SOURCE_DIR}/fuzz/findings/${_target})
endforeach()

# The layers. Every include of a file under src/ reaches only what its
# layer may use: system headers in a host folder (host/NAME/) alone, and
# quoted includes along the arrows (base/ nothing else, listing/ and the
# portable host/ base/ too, a host folder host/ too but no other host
# folder, main.cc no host folder at all).
add_test(NAME layers.includes_follow_the_arrows
         COMMAND sh ${PROJECT_SOURCE_DIR}/tests/check_layers.sh ${PROJECT_SOURCE_DIR}/src)
# ... and the check refuses a tree that does not, one file per rule.
set(_rotulix_layers_fixture ${PROJECT_SOURCE_DIR}/tests/fixtures/layers_violation)
add_test(NAME layers.check_refuses_includes_against_the_arrows
         COMMAND sh ${PROJECT_SOURCE_DIR}/tests/check_layers.sh ${_rotulix_layers_fixture})
set_tests_properties(layers.check_refuses_includes_against_the_arrows PROPERTIES
  PASS_REGULAR_EXPRESSION "base/reaches_host.cc: includes \"host/posix/posix_processes.h\".*base/reaches_system.cc: includes <unistd.h>.*host/posix/reaches_other_host.cc: includes \"host/windows/console_input.h\".*host/reaches_posix.cc: includes \"host/posix/failure.h\".*host/reaches_system.cc: includes <iconv.h>.*listing/reaches_host.cc: includes \"host/posix/posix_processes.h\".*layers_violation/main.cc: includes \"host/posix/host_files.h\""
  FAIL_REGULAR_EXPRESSION "allowed.cc")
# The build itself refuses them: a file that includes a header its layer
# may not reach does not compile against the include roots it gets. The
# headers the fixtures name must exist, or the tests would pass for the
# wrong reason. gcc and clang word the refusal differently.
foreach(_header host/posix/posix_processes.h host/posix/failure.h host/posix/host_files.h)
  if(NOT EXISTS ${PROJECT_SOURCE_DIR}/src/${_header})
    message(FATAL_ERROR "tests/fixtures/layers_violation must include headers that src/ has: ${_header}")
  endif()
endforeach()
set(_rotulix_not_found "(: No such file or directory|' file not found)")
add_library(layers_fixture_base_includes_host STATIC EXCLUDE_FROM_ALL ${_rotulix_layers_fixture}/base/reaches_host.cc)
target_link_libraries(layers_fixture_base_includes_host PRIVATE rotulix_base)
add_test(NAME layers.build_refuses_a_host_header_in_base
         COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target layers_fixture_base_includes_host)
set_tests_properties(layers.build_refuses_a_host_header_in_base PROPERTIES
  PASS_REGULAR_EXPRESSION "host/posix/posix_processes.h${_rotulix_not_found}")
add_library(layers_fixture_host_includes_host_folder STATIC EXCLUDE_FROM_ALL ${_rotulix_layers_fixture}/host/reaches_posix.cc)
target_link_libraries(layers_fixture_host_includes_host_folder PRIVATE rotulix_host)
add_test(NAME layers.build_refuses_a_host_folder_header_in_the_portable_host
         COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target layers_fixture_host_includes_host_folder)
set_tests_properties(layers.build_refuses_a_host_folder_header_in_the_portable_host PROPERTIES
  PASS_REGULAR_EXPRESSION "host/posix/failure.h${_rotulix_not_found}")
rotulix_entry(layers_fixture_entry_includes_host_folder ${_rotulix_layers_fixture}/main.cc EXCLUDE_FROM_ALL)
add_test(NAME layers.build_refuses_a_host_folder_header_in_main
         COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target layers_fixture_entry_includes_host_folder)
set_tests_properties(layers.build_refuses_a_host_folder_header_in_main PROPERTIES
  PASS_REGULAR_EXPRESSION "host/posix/host_files.h${_rotulix_not_found}")
