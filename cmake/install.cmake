# cmake/install.cmake: where `make install` puts kova (PREFIX and DESTDIR apply).
# kova loads kova.ovr from its own directory only, so the real executable and the
# module file live together in PREFIX/lib/kova; PREFIX/bin/kova is a relative
# symbolic link to it (kova finds its directory through the resolved link).
# Everything is the component "kova": `cmake --install --component kova` (the
# Debian package) keeps its manifest apart from that of `make install`.
set(KOVA_PROGRAM_DIR lib/kova)

install(TARGETS kova RUNTIME DESTINATION ${KOVA_PROGRAM_DIR} COMPONENT kova)
install(TARGETS kova_module LIBRARY DESTINATION ${KOVA_PROGRAM_DIR} COMPONENT kova)
install(TARGETS stocdup nomdup RUNTIME DESTINATION bin COMPONENT kova)
install(FILES ${KOVA_MAN_PAGES} DESTINATION share/man/man1 COMPONENT kova)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_BINARY_DIR}/copyright DESTINATION share/doc/kova COMPONENT kova)
install(DIRECTORY ${CMAKE_BINARY_DIR}/example_data/ DESTINATION share/doc/kova/examples COMPONENT kova)

# The link is made at install time and added to the manifest (whose paths, like
# CMake's own entries, leave DESTDIR out), so that the uninstall removes it too.
install(CODE [[
  set(kova_link "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/bin/kova")
  file(MAKE_DIRECTORY "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/bin")
  file(REMOVE "${kova_link}")
  file(CREATE_LINK ../lib/kova/kova "${kova_link}" SYMBOLIC)
  message(STATUS "Installing: ${kova_link} -> ../lib/kova/kova")
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_PREFIX}/bin/kova")
]] COMPONENT kova)
