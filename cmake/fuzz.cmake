# fuzz: the libFuzzer targets (ROTULIX_FUZZ=ON, clang) of
# cmake/fuzz_targets.cmake. scripts/fuzz.sh configures and runs them; their
# seed corpora are in fuzz/corpus/<target>/, the findings kept as
# regression inputs in fuzz/findings/<target>/ (both replayed by CTest).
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

include(${PROJECT_SOURCE_DIR}/cmake/fuzz_targets.cmake)

foreach(_target ${ROTULIX_FUZZ_TARGETS})
  add_executable(${_target}_fuzz ${PROJECT_SOURCE_DIR}/fuzz/${_target}_fuzz.cc)
  rotulix_fuzz_target_setup(${_target}_fuzz ${_target})
  target_link_options(${_target}_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
  set_target_properties(${_target}_fuzz PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
endforeach()
add_custom_target(rotulix_fuzz)
foreach(_target ${ROTULIX_FUZZ_TARGETS})
  add_dependencies(rotulix_fuzz ${_target}_fuzz)
endforeach()
