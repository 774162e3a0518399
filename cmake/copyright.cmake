# cmake/copyright.cmake: LICENSE is the one place of the licence. Its copyright line
# (KOVA_COPYRIGHT, for the man pages) and its text make the machine-readable
# copyright file that is installed as share/doc/kova/copyright, where Debian looks.
file(READ ${CMAKE_SOURCE_DIR}/LICENSE kova_license)
if(NOT kova_license MATCHES "\nCopyright \\(c\\) ([^\n]+)\n+(.*[^\n])\n*$")
  message(FATAL_ERROR "LICENSE has no copyright line followed by the licence text")
endif()
set(KOVA_COPYRIGHT ${CMAKE_MATCH_1})
# A field's continuation lines start with a space, and an empty one is a lone ".".
set(body ${CMAKE_MATCH_2})
while(body MATCHES "\n\n")
  string(REPLACE "\n\n" "\n.\n" body "${body}")
endwhile()
string(REPLACE "\n" "\n " KOVA_LICENSE_BODY " ${body}")
configure_file(${CMAKE_SOURCE_DIR}/cmake/copyright.in ${CMAKE_BINARY_DIR}/copyright @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/LICENSE)
