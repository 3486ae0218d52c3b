# Installing Fernwick (cmake --install) and packaging it for Debian (cpack -G DEB): the program,
# its manual page, its desktop entry and its icons, in the usual places under the prefix.
include(GNUInstallDirs)

install(TARGETS fernwick RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The radio helper lies in the package's own library folder, where the program looks for it
# (../lib/fernwick beside its bin folder); the package's postinst gives it its capabilities.
install(TARGETS fernwick-radio RUNTIME DESTINATION lib/fernwick)

# Manual pages are installed compressed.
find_program(GZIP gzip REQUIRED)
set(man_page ${CMAKE_CURRENT_BINARY_DIR}/fernwick.1.gz)
add_custom_command(OUTPUT ${man_page}
  COMMAND ${GZIP} -9nc ${PROJECT_SOURCE_DIR}/docs/fernwick.1 > ${man_page}
  DEPENDS ${PROJECT_SOURCE_DIR}/docs/fernwick.1 VERBATIM)
add_custom_target(fernwick_man ALL DEPENDS ${man_page})
install(FILES ${man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(FILES ${PROJECT_SOURCE_DIR}/data/fernwick.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 48x48 128x128)
  install(FILES ${PROJECT_SOURCE_DIR}/data/icons/hicolor/${size}/apps/fernwick.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}/apps)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/data/icons/hicolor/scalable/apps/fernwick.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

set(CPACK_PACKAGE_NAME fernwick)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Fernwick developers <fernwick@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Wi-Fi scanner: a live list of every wireless network in range")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Fernwick keeps a live list of every wireless network it has seen: name, signal,
channel, mode, security, best and worst signal, first and last seen, address. It follows one
network as a big number or a signal chart, can announce new networks with a sound, and writes the
whole list to a text file when it ends. It runs in a window, or headless with a script.")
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
set(CPACK_STRIP_FILES ON)
include(CPack)
