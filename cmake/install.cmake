# SPDX-License-Identifier: MIT
# Installing Fernwick (cmake --install) and packaging it for Debian (cpack -G DEB): the program,
# its manual page, its desktop entry, AppStream data and icons, and its documents, in the usual
# places under the prefix.
include(GNUInstallDirs)

install(TARGETS fernwick RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The radio helper lies in the package's own library folder, where the program looks for it
# (../lib/fernwick beside its bin folder); the package's postinst gives it its capabilities.
install(TARGETS fernwick-radio RUNTIME DESTINATION lib/fernwick)

# The manual page and the changelog are installed compressed, with no time stamp in the gzip
# header so that two builds give the same bytes.
find_program(GZIP gzip REQUIRED)
set(man_page ${CMAKE_CURRENT_BINARY_DIR}/fernwick.1.gz)
set(changelog ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${man_page}
  COMMAND ${GZIP} -9nc ${PROJECT_SOURCE_DIR}/docs/fernwick.1 > ${man_page}
  DEPENDS ${PROJECT_SOURCE_DIR}/docs/fernwick.1 VERBATIM)
add_custom_command(OUTPUT ${changelog}
  COMMAND ${GZIP} -9nc ${PROJECT_SOURCE_DIR}/data/debian/changelog > ${changelog}
  DEPENDS ${PROJECT_SOURCE_DIR}/data/debian/changelog VERBATIM)
add_custom_target(fernwick_man ALL DEPENDS ${man_page} ${changelog})
install(FILES ${man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The user's guides go with the program (the manual page names them); the architecture notes are
# for its developers.
file(GLOB guides ${PROJECT_SOURCE_DIR}/docs/*.md)
list(REMOVE_ITEM guides ${PROJECT_SOURCE_DIR}/docs/architecture.md)
install(FILES ${changelog} ${PROJECT_SOURCE_DIR}/data/debian/copyright ${PROJECT_SOURCE_DIR}/README.md ${guides}
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/fernwick)

install(FILES ${PROJECT_SOURCE_DIR}/data/org.fernwick.Fernwick.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/data/org.fernwick.Fernwick.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

# Every installed program is stripped as Debian strips its own (no debug sections, no compiler
# notes); its debug symbols are kept beside the build in debug/NAME.debug, which the program names
# by a debug link, for a debug package or a debugger to use.
install(CODE "set(objcopy [[${CMAKE_OBJCOPY}]])\nset(debug_dir [[${CMAKE_BINARY_DIR}/debug]])")
install(CODE [[
  file(MAKE_DIRECTORY "${debug_dir}")
  foreach(file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
    set(file "$ENV{DESTDIR}${file}")
    file(READ "${file}" magic LIMIT 4 HEX)
    if(NOT magic STREQUAL "7f454c46")
      continue()
    endif()
    get_filename_component(name "${file}" NAME)
    execute_process(COMMAND "${objcopy}" --only-keep-debug "${file}" "${debug_dir}/${name}.debug" RESULT_VARIABLE rc)
    if(rc EQUAL 0)
      execute_process(COMMAND "${objcopy}" --strip-unneeded --remove-section=.comment --remove-section=.note
        "--add-gnu-debuglink=${debug_dir}/${name}.debug" "${file}" RESULT_VARIABLE rc)
    endif()
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "objcopy could not strip ${file}")
    endif()
  endforeach()
]])

set(CPACK_PACKAGE_NAME fernwick)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The Fernwick developers <${FERNWICK_CONTACT}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Wi-Fi scanner: a live list of every wireless network in range")
# The long description's lines stay under 80 columns, as Debian's policy asks.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Fernwick keeps a live list of every wireless network it has seen: name,
signal, channel, mode, security, best and worst signal, first and last seen,
address. It follows one network as a big number or a signal chart, can
announce new networks with a sound, and writes the whole list to a text file
when it ends. It runs in a window, in a terminal, or headless with a script.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
# The libraries it links come from dpkg-shlibdeps; the fonts it draws with are named here: Wine's
# free Tahoma and DejaVu Sans, which it needs, and the fonts it falls back on for network names in
# other scripts.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libcap2-bin: setcap, which the postinst uses to give the radio helper its capabilities.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wine, fonts-dejavu-core, libcap2-bin")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/cmake/debian/postinst)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wqy-microhei, fonts-noto-core, fonts-symbola")
include(CPack)
