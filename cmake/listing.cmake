# listing: the listing builder (src/listing), the program entry (src/main.cc)
# and the program build/rotulix, with the listing builder's tests.

add_library(rotulix_listing STATIC
  src/listing/archive_dispatch.cc
  src/listing/closing_screen.cc
  src/listing/description_cleaner.cc
  src/listing/description_reader.cc
  src/listing/program.cc
  src/listing/run_driver.cc
  src/listing/traps.cc
)
target_include_directories(rotulix_listing PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(rotulix_listing PUBLIC rotulix_console rotulix_foundation)

add_executable(rotulix src/main.cc)
target_link_libraries(rotulix PRIVATE rotulix_listing)

if(ROTULIX_TESTS)
  add_executable(listing_unit_tests
    tests/unit/listing_archive_dispatch_test.cc
    tests/unit/listing_closing_screen_test.cc
    tests/unit/listing_description_cleaner_test.cc
    tests/unit/listing_program_test.cc
    tests/support/fake_display.cc
  )
  target_include_directories(listing_unit_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(listing_unit_tests PRIVATE rotulix_listing rotulix_foundation_test_support GTest::gtest_main)
  gtest_discover_tests(listing_unit_tests)

  add_library(rotulix_listing_fixture STATIC tests/support/listing_fixture.cc)
  target_include_directories(rotulix_listing_fixture PUBLIC ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
  target_compile_definitions(rotulix_listing_fixture PRIVATE ROTULIX_BINARY="$<TARGET_FILE:rotulix>")

  add_executable(listing_e2e_tests
    tests/e2e/listing_real_tools_test.cc
    tests/e2e/listing_redirected_test.cc
  )
  target_link_libraries(listing_e2e_tests PRIVATE rotulix_listing_fixture GTest::gtest_main)
  # The real-tools run needs the extractors and the list command built too
  # (tools.cmake defines them after this fragment; the names resolve then).
  add_dependencies(listing_e2e_tests rotulix pkunzip)
  gtest_discover_tests(listing_e2e_tests PROPERTIES TIMEOUT 120)

  # On a pseudo-terminal read through libvterm (the console's harness).
  add_executable(listing_pty_tests tests/e2e/listing_pty_test.cc)
  target_link_libraries(listing_pty_tests PRIVATE rotulix_listing_fixture rotulix_pty_screen GTest::gtest_main)
  add_dependencies(listing_pty_tests rotulix)
  gtest_discover_tests(listing_pty_tests PROPERTIES TIMEOUT 120)
endif()
