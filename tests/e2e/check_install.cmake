# SPDX-License-Identifier: MIT
# cmake -DBUILD_DIR=... -DPREFIX=... -P check_install.cmake: installs the build into PREFIX and checks
# that every file is in its place and that the installed program runs.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX} RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${rc}")
endif()
foreach(f bin/fernwick share/man/man1/fernwick.1.gz share/applications/org.fernwick.Fernwick.desktop
    share/metainfo/org.fernwick.Fernwick.metainfo.xml share/doc/fernwick/copyright
    share/doc/fernwick/changelog.gz share/icons/hicolor/16x16/apps/fernwick.png
    share/icons/hicolor/512x512/apps/fernwick.png share/icons/hicolor/scalable/apps/fernwick.svg
    share/icons/hicolor/symbolic/apps/fernwick-symbolic.svg)
  if(NOT EXISTS ${PREFIX}/${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
execute_process(COMMAND ${PREFIX}/bin/fernwick --version OUTPUT_VARIABLE version RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT version MATCHES "^fernwick [0-9]+\\.[0-9]+")
  message(FATAL_ERROR "the installed program says: ${version} (${rc})")
endif()
file(REMOVE_RECURSE ${PREFIX})
