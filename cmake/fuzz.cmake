# fuzz: the libFuzzer targets (ROTULIX_FUZZ=ON, clang), one per parser or
# editor that reads what strangers wrote. scripts/fuzz.sh configures and
# runs them; their seed corpora are in fuzz/corpus/<target>/.
#
# The whole build gets the sanitizers and the fuzzer's coverage hooks
# (fuzzer-no-link: the libraries must not carry libFuzzer's main). These are
# directory-wide flags, so they reach the targets the other fragments made
# before this one. Only the fuzz executables link the fuzzer itself.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "ROTULIX_FUZZ needs clang (CC=clang CXX=clang++)")
endif()
set(_rotulix_fuzz_flags "-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer")
string(APPEND CMAKE_CXX_FLAGS " ${_rotulix_fuzz_flags}")
string(APPEND CMAKE_C_FLAGS " ${_rotulix_fuzz_flags}")

set(ROTULIX_FUZZ_TARGETS line_reader description run reply console_reply key_decoder arj_headers rar_headers
                          zip_headers)
set(_rotulix_fuzz_libs_line_reader rotulix_base)
set(_rotulix_fuzz_libs_description rotulix_listing)
set(_rotulix_fuzz_libs_run rotulix_listing)
set(_rotulix_fuzz_libs_reply rotulix_host)
set(_rotulix_fuzz_libs_console_reply rotulix_host)
set(_rotulix_fuzz_libs_key_decoder rotulix_host)
set(_rotulix_fuzz_libs_arj_headers rotulix_extract_core)
set(_rotulix_fuzz_libs_rar_headers rotulix_extract_core)
set(_rotulix_fuzz_libs_zip_headers rotulix_extract_core)

foreach(_target ${ROTULIX_FUZZ_TARGETS})
  add_executable(${_target}_fuzz ${PROJECT_SOURCE_DIR}/fuzz/${_target}_fuzz.cc)
  target_include_directories(${_target}_fuzz PRIVATE ${PROJECT_SOURCE_DIR}/fuzz ${PROJECT_SOURCE_DIR}/src
                                                    ${PROJECT_SOURCE_DIR}/tools/extract ${PROJECT_SOURCE_DIR}/tools)
  target_link_libraries(${_target}_fuzz PRIVATE ${_rotulix_fuzz_libs_${_target}})
  target_link_options(${_target}_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
  set_target_properties(${_target}_fuzz PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
endforeach()
add_custom_target(rotulix_fuzz)
foreach(_target ${ROTULIX_FUZZ_TARGETS})
  add_dependencies(rotulix_fuzz ${_target}_fuzz)
endforeach()
