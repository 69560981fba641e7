# make uninstall PREFIX=DIR: removes what `make install PREFIX=DIR` put
# there (the install rules are in cmake/tools.cmake; keep the two in step),
# and the tool directory once it is empty. DESTDIR is honoured as by install.
#   cmake -DPREFIX=DIR -P cmake/uninstall.cmake
if(NOT DEFINED PREFIX)
  message(FATAL_ERROR "uninstall: PREFIX is not set")
endif()
set(_root "$ENV{DESTDIR}${PREFIX}")
foreach(_file
    bin/rotulix
    bin/listazip.bat
    libexec/rotulix/pkunzip
    libexec/rotulix/unrar
    libexec/rotulix/arj
    share/man/man1/rotulix.1)
  if(EXISTS "${_root}/${_file}" OR IS_SYMLINK "${_root}/${_file}")
    message(STATUS "Removing ${_root}/${_file}")
    file(REMOVE "${_root}/${_file}")
  endif()
endforeach()
file(GLOB _left "${_root}/libexec/rotulix/*")
if(IS_DIRECTORY "${_root}/libexec/rotulix" AND NOT _left)
  file(REMOVE_RECURSE "${_root}/libexec/rotulix")
endif()
