# The layers of src/, one library each, whose link dependencies are the
# arrows allowed between them:
#
#   main.cc ──> listing/ ──> base/ <── host/ <── host/posix/ <── main.cc
#
# base/ holds the services and the ports (interfaces) the machine is reached
# through; host/ is the host's portable part (pure code every host shares);
# host/<name>/ implements the ports on one system, the one that
# ROTULIX_HOST names; listing/ is the program's logic over base/ alone;
# main.cc builds the host objects and runs listing/. A file's folder is its
# layer: each library takes every .cc of its folder, none of a subfolder.
#
# Each layer exposes its own headers, and only those, through an include
# root of its own, build/include/<layer>/<folder>/<header>.h -> src/<folder>/
# <header>.h, so that a layer finds only the headers of the layers it links:
# "host/posix/posix_processes.h" in a file of base/, listing/ or host/ does
# not compile, nor "host/windows/..." in a file of host/posix/.

set(ROTULIX_HOST posix CACHE STRING "The host folder, src/host/<ROTULIX_HOST>/, the program is built on")
if(NOT IS_DIRECTORY ${PROJECT_SOURCE_DIR}/src/host/${ROTULIX_HOST})
  message(FATAL_ERROR "ROTULIX_HOST=${ROTULIX_HOST}: there is no host folder src/host/${ROTULIX_HOST}/")
endif()
set(ROTULIX_LAYER_INCLUDE ${CMAKE_BINARY_DIR}/include)

# Warnings are errors in the code we ship: it is clean, and stays so.
set(ROTULIX_STRICT_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wconversion)
if(NOT ROTULIX_FUZZ)
  list(APPEND ROTULIX_STRICT_WARNINGS -Werror)
endif()

# rotulix_layer(FOLDER DEPENDENCIES...): the library rotulix_<folder, / as _>
# over src/FOLDER/*.cc, its include root holding the links to src/FOLDER/*.h.
function(rotulix_layer folder)
  string(REPLACE "/" "_" layer ${folder})
  set(root ${ROTULIX_LAYER_INCLUDE}/${layer})
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root}/${folder})
  file(GLOB headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${folder}/*.h)
  foreach(header ${headers})
    get_filename_component(name ${header} NAME)
    file(CREATE_LINK ${header} ${root}/${folder}/${name} SYMBOLIC)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${folder}/*.cc)
  add_library(rotulix_${layer} STATIC ${sources})
  target_include_directories(rotulix_${layer} PUBLIC ${root})
  target_compile_options(rotulix_${layer} PRIVATE ${ROTULIX_STRICT_WARNINGS})
  target_link_libraries(rotulix_${layer} PUBLIC ${ARGN})
endfunction()

rotulix_layer(base)
target_compile_definitions(rotulix_base PUBLIC ROTULIX_VERSION="${PROJECT_VERSION}")
rotulix_layer(host rotulix_base)
rotulix_layer(host/${ROTULIX_HOST} rotulix_host)
rotulix_layer(listing rotulix_base)

# main.cc sees the portable host's headers (host/host.h, the factory) but
# not the host folder's: that library is linked, its include root not used.
# rotulix_entry(TARGET SOURCE [EXCLUDE_FROM_ALL])
function(rotulix_entry target source)
  add_executable(${target} ${ARGN} ${source})
  target_compile_options(${target} PRIVATE ${ROTULIX_STRICT_WARNINGS})
  target_link_libraries(${target} PRIVATE rotulix_listing rotulix_host $<LINK_ONLY:rotulix_host_${ROTULIX_HOST}>)
endfunction()

rotulix_entry(rotulix ${PROJECT_SOURCE_DIR}/src/main.cc)
