# Man pages, the documents a Debian package carries, and the packages.
set(VELMODB_MAINTAINER "VelmoDB developers <velmodb@example.org>")

# The page, built by the web build, goes into the packages when given here
# (scripts/release.sh gives it); a build without it packages the programs.
set(VELMODB_PAGE "" CACHE FILEPATH "A built velmodb.html for the packages to carry")
if(VELMODB_PAGE AND NOT EXISTS "${VELMODB_PAGE}")
  message(FATAL_ERROR "VELMODB_PAGE: ${VELMODB_PAGE} does not exist")
endif()

# What each program links in from its toolchain, found in the link maps;
# a piece without its notice in cmake/notices/ stops the build.
file(GLOB VELMODB_NOTICE_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/notices/*.txt)
set(VELMODB_LINKED ${PROJECT_BINARY_DIR}/notices/linked.txt)
if(VELMODB_SANITIZE OR VELMODB_FUZZ)
  # Instrumented programs, with the sanitizers' runtimes linked in, are
  # never shipped.
  set(VELMODB_NOTICES OFF)
elseif(PYTHON3)
  set(VELMODB_NOTICES ON)
  add_custom_command(OUTPUT ${VELMODB_LINKED}
    COMMAND ${PYTHON3} ${PROJECT_SOURCE_DIR}/cmake/notices.py linked ${VELMODB_LINKED} ${VELMODB_MAPS}
    DEPENDS ${VELMODB_PROGRAMS} ${PROJECT_SOURCE_DIR}/cmake/notices.py ${VELMODB_NOTICE_FILES}
    COMMENT "Finding what the programs link in" VERBATIM)
else()
  set(VELMODB_NOTICES OFF)
  message(WARNING "python3 is missing: the packages go without the notices of what the programs link in "
                  "(package python3)")
endif()

# Man pages: the version and its date filled in from the project.
foreach(program IN LISTS VELMODB_PROGRAMS)
  configure_file(${PROJECT_SOURCE_DIR}/man/${program}.1.in ${PROJECT_BINARY_DIR}/man/${program}.1 @ONLY)
endforeach()

if(WIN32)
  # A ZIP file: the programs, and the README, the licence, the changelog,
  # the man pages and the notices of the code built into the programs and
  # the page, as plain text with CR LF line ends.
  set(docs "")
  macro(velmo_text_doc in out man)
    add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/doc/${out}
      COMMAND ${CMAKE_COMMAND} -DIN=${in} -DOUT=${PROJECT_BINARY_DIR}/doc/${out} -DMAN=${man} -DGROFF=${GROFF}
              -P ${PROJECT_SOURCE_DIR}/cmake/textdoc.cmake
      DEPENDS ${in} ${PROJECT_SOURCE_DIR}/cmake/textdoc.cmake VERBATIM)
    list(APPEND docs ${PROJECT_BINARY_DIR}/doc/${out})
  endmacro()
  # The Markdown documents rendered as text, not shown as their source.
  foreach(markdown README CHANGELOG)
    set(in ${PROJECT_SOURCE_DIR}/${markdown}.md)
    if(PYTHON3)
      add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/doc/${markdown}.txt
        COMMAND ${PYTHON3} ${PROJECT_SOURCE_DIR}/cmake/plaintext.py ${in} ${PROJECT_BINARY_DIR}/doc/${markdown}.txt
        DEPENDS ${in} ${PROJECT_SOURCE_DIR}/cmake/plaintext.py VERBATIM)
      list(APPEND docs ${PROJECT_BINARY_DIR}/doc/${markdown}.txt)
    else()
      message(WARNING "python3 is missing: ${markdown}.txt in the Windows package is its Markdown source")
      velmo_text_doc(${in} ${markdown}.txt 0)
    endif()
  endforeach()
  velmo_text_doc(${PROJECT_SOURCE_DIR}/LICENSE LICENSE.txt 0)
  if(VELMODB_NOTICES)
    # The programs' notices, then the page's, which it carries.
    set(page_notices "")
    if(VELMODB_PAGE)
      set(page_notices --page ${VELMODB_PAGE})
    endif()
    add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/notices/NOTICES.txt
      COMMAND ${PYTHON3} ${PROJECT_SOURCE_DIR}/cmake/notices.py text ${PROJECT_BINARY_DIR}/notices/NOTICES.txt windows
              ${VELMODB_LINKED} ${page_notices}
      DEPENDS ${VELMODB_LINKED} ${VELMODB_PAGE} ${PROJECT_SOURCE_DIR}/cmake/notices.py ${VELMODB_NOTICE_FILES} VERBATIM)
    velmo_text_doc(${PROJECT_BINARY_DIR}/notices/NOTICES.txt NOTICES.txt 0)
  endif()
  find_program(GROFF groff)
  if(GROFF)
    foreach(program IN LISTS VELMODB_PROGRAMS)
      velmo_text_doc(${PROJECT_BINARY_DIR}/man/${program}.1 ${program}.txt 1)
    endforeach()
  else()
    message(WARNING "groff is missing: the Windows package goes without its man pages")
  endif()
  add_custom_target(velmo_docs ALL DEPENDS ${docs})
  install(FILES ${docs} DESTINATION .)
  if(VELMODB_PAGE)
    install(FILES ${VELMODB_PAGE} DESTINATION .)
  endif()
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_NAME velmodb)
  set(CPACK_PACKAGE_VERSION ${VELMODB_VERSION})
  set(CPACK_PACKAGE_FILE_NAME velmodb-${VELMODB_VERSION}-win64)
  set(CPACK_STRIP_FILES ON)
  include(CPack)
  return()
endif()

# Installed gzipped, as Debian wants them.
set(man_gz "")
foreach(program IN LISTS VELMODB_PROGRAMS)
  set(page ${PROJECT_BINARY_DIR}/man/${program}.1)
  add_custom_command(OUTPUT ${page}.gz COMMAND gzip -9nkf ${page} DEPENDS ${page}
                     COMMENT "Compressing ${program}.1" VERBATIM)
  list(APPEND man_gz ${page}.gz)
endforeach()

# The copyright file in the machine-readable form: VelmoDB's, from LICENSE,
# a stanza for the programs with what their link took from the toolchain,
# and, with the page, one for the page with what Emscripten built into it.
set(copyright "")
if(VELMODB_NOTICES)
  set(copyright ${PROJECT_BINARY_DIR}/doc/copyright)
  set(page_notices "")
  if(VELMODB_PAGE)
    set(page_notices --page ${VELMODB_PAGE})
  endif()
  add_custom_command(OUTPUT ${copyright}
    COMMAND ${PYTHON3} ${PROJECT_SOURCE_DIR}/cmake/notices.py debian ${copyright} ${VELMODB_LINKED}
            ${PROJECT_SOURCE_DIR}/LICENSE ${VELMODB_MAINTAINER} ${page_notices}
    DEPENDS ${VELMODB_LINKED} ${VELMODB_PAGE} ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/cmake/notices.py
            ${VELMODB_NOTICE_FILES} VERBATIM)
endif()

add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/doc/changelog.gz
  COMMAND ${CMAKE_COMMAND} -DIN=${PROJECT_SOURCE_DIR}/CHANGELOG.md -DOUT=${PROJECT_BINARY_DIR}/doc/changelog.gz
          -DPACKAGE=velmodb "-DMAINTAINER=${VELMODB_MAINTAINER}" -DVERSION=${VELMODB_VERSION}
          -DDATE=${VELMODB_RELEASE_DATE} -DRELEASED=${VELMODB_RELEASED} -P ${PROJECT_SOURCE_DIR}/cmake/debchangelog.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/cmake/debchangelog.cmake
  COMMENT "Writing the Debian changelog" VERBATIM)
add_custom_target(velmo_docs ALL DEPENDS ${man_gz} ${PROJECT_BINARY_DIR}/doc/changelog.gz ${copyright})

install(FILES ${man_gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${copyright} ${PROJECT_BINARY_DIR}/doc/changelog.gz DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/velmodb)

if(VELMODB_PAGE)
  # The page, and a menu entry that opens it in the user's browser. The
  # entry names the page where this install puts it (cpack installs under
  # /usr), so it is written at install time.
  install(FILES ${VELMODB_PAGE} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/velmodb)
  install(FILES ${PROJECT_SOURCE_DIR}/web/velmodb.svg DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps)
  # The entry opens the page with xdg-open, the desktop's default browser,
  # which the package depends on; lintian knows only sensible-browser's.
  file(WRITE ${PROJECT_BINARY_DIR}/doc/lintian-overrides
    "# xdg-open comes from xdg-utils, which velmodb depends on.\n"
    "velmodb: desktop-command-not-in-package xdg-open [usr/share/applications/velmodb.desktop]\n")
  install(FILES ${PROJECT_BINARY_DIR}/doc/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
          RENAME velmodb)
  install(CODE "
    set(page \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATAROOTDIR}/velmodb/velmodb.html\")
    configure_file(\"${PROJECT_SOURCE_DIR}/web/velmodb.desktop.in\"
                   \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATAROOTDIR}/applications/velmodb.desktop\"
                   @ONLY NO_SOURCE_PERMISSIONS)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATAROOTDIR}/applications/velmodb.desktop\")
    message(STATUS \"Installing: \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATAROOTDIR}/applications/velmodb.desktop\")")
endif()

# Last of the install rules: a plain install (not one staged with DESTDIR,
# as cpack and packagers do) leaves the list of what it installed under its
# prefix, so that exactly that can be removed; no later run can overwrite it.
install(CODE "
  if(\"\$ENV{DESTDIR}\" STREQUAL \"\")
    set(list \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATAROOTDIR}/velmodb/installed-files.txt\")
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${list}\")
    list(JOIN CMAKE_INSTALL_MANIFEST_FILES \"\\n\" text)
    file(WRITE \"\${list}\" \"\${text}\\n\")
    message(STATUS \"Listed in: \${list}\")
  endif()")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmodb)
set(CPACK_PACKAGE_VERSION ${VELMODB_VERSION})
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
if(VELMODB_PAGE)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS xdg-utils)  # the menu entry's xdg-open
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
include(CPack)
