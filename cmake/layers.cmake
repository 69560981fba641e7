# The layers of src/, one library each, whose link dependencies are the
# arrows allowed between them:
#
#   main.cc ──> listing/ ──> base/ <── host/ <── main.cc
#
# base/ holds the services and the ports (interfaces) the machine is reached
# through; host/ implements those ports on POSIX; listing/ is the program's
# logic over base/ alone; main.cc builds the host objects and runs listing/.
# A file's folder is its layer: each library takes every .cc of its folder.
#
# Each layer exposes its headers through an include root of its own,
# build/include/<layer>/<layer> -> src/<layer>, so that a layer finds only
# the headers of the layers it links: "host/posix_processes.h" in a file of base/
# or listing/ does not compile.

set(ROTULIX_LAYER_INCLUDE ${CMAKE_BINARY_DIR}/include)

# Warnings are errors in the code we ship: it is clean, and stays so.
set(ROTULIX_STRICT_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wconversion)
if(NOT ROTULIX_FUZZ)
  list(APPEND ROTULIX_STRICT_WARNINGS -Werror)
endif()

function(rotulix_layer layer)
  file(MAKE_DIRECTORY ${ROTULIX_LAYER_INCLUDE}/${layer})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${layer} ${ROTULIX_LAYER_INCLUDE}/${layer}/${layer} SYMBOLIC)
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${layer}/*.cc)
  add_library(rotulix_${layer} STATIC ${sources})
  target_include_directories(rotulix_${layer} PUBLIC ${ROTULIX_LAYER_INCLUDE}/${layer})
  target_compile_options(rotulix_${layer} PRIVATE ${ROTULIX_STRICT_WARNINGS})
  target_link_libraries(rotulix_${layer} PUBLIC ${ARGN})
endfunction()

rotulix_layer(base)
rotulix_layer(host rotulix_base)
rotulix_layer(listing rotulix_base)

add_executable(rotulix src/main.cc)
target_compile_options(rotulix PRIVATE ${ROTULIX_STRICT_WARNINGS})
target_link_libraries(rotulix PRIVATE rotulix_listing rotulix_host)
