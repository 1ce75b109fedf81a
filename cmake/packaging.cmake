# Man pages, the documents a Debian package carries, and the packages.
set(VELMODB_MAINTAINER "VelmoDB developers <velmodb@example.org>")

# Man pages: the version filled in from the project, installed gzipped.
set(man_gz "")
foreach(program IN LISTS VELMODB_PROGRAMS)
  set(page ${PROJECT_BINARY_DIR}/man/${program}.1)
  configure_file(${PROJECT_SOURCE_DIR}/man/${program}.1.in ${page} @ONLY)
  add_custom_command(OUTPUT ${page}.gz COMMAND gzip -9nkf ${page} DEPENDS ${page}
                     COMMENT "Compressing ${program}.1" VERBATIM)
  list(APPEND man_gz ${page}.gz)
endforeach()

# The copyright file in the machine-readable form, from LICENSE.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(REGEX REPLACE "^MIT License\n\n" "" licence "${licence}")
string(REGEX MATCH "Copyright \\(c\\) ([^\n]+)" holder "${licence}")
set(holder "${CMAKE_MATCH_1}")
string(REGEX REPLACE "^Copyright[^\n]*\n\n" "" licence "${licence}")
string(REGEX REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REGEX REPLACE "\n$" "" licence "${licence}")
string(REGEX REPLACE "\n" "\n " licence "${licence}")
file(WRITE ${PROJECT_BINARY_DIR}/doc/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: VelmoDB
Upstream-Contact: ${VELMODB_MAINTAINER}

Files: *
Copyright: ${holder}
License: Expat

License: Expat
 ${licence}
")

add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/doc/changelog.gz
  COMMAND ${CMAKE_COMMAND} -DIN=${PROJECT_SOURCE_DIR}/CHANGELOG.md -DOUT=${PROJECT_BINARY_DIR}/doc/changelog.gz
          -DPACKAGE=velmodb "-DMAINTAINER=${VELMODB_MAINTAINER}" -P ${PROJECT_SOURCE_DIR}/cmake/debchangelog.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/cmake/debchangelog.cmake
  COMMENT "Writing the Debian changelog" VERBATIM)
add_custom_target(velmo_docs ALL DEPENDS ${man_gz} ${PROJECT_BINARY_DIR}/doc/changelog.gz)

install(FILES ${man_gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_BINARY_DIR}/doc/copyright ${PROJECT_BINARY_DIR}/doc/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/velmodb)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmodb)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${VELMODB_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VELMODB_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "puzzle database tools for a handheld phrase-guessing game")
set(CPACK_PACKAGE_DESCRIPTION "Tools for authors of puzzles for a phrase-guessing game on a Palm OS
handheld. VelmoDB checks a plain-text puzzle source file and turns every
complete puzzle into a record of the Palm OS database (PDB file) that the
game reads. VelmoDump writes such a database back as source, VelmoCheck
reports every problem of a source at once, and VelmoLayout lays out plain
phrases on the board as puzzle source.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
include(CPack)
