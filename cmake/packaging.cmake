# Man pages, the documents a Debian package carries, and the packages.
set(VELMODB_MAINTAINER "VelmoDB developers <velmodb@example.org>")

# The page, built by the web build, goes into the packages when given here
# (scripts/release.sh gives it); a build without it packages the programs.
set(VELMODB_PAGE "" CACHE FILEPATH "A built velmodb.html for the packages to carry")
if(VELMODB_PAGE AND NOT EXISTS "${VELMODB_PAGE}")
  message(FATAL_ERROR "VELMODB_PAGE: ${VELMODB_PAGE} does not exist")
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
  find_program(PYTHON3 python3)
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
  set(notices ${PROJECT_SOURCE_DIR}/cmake/notices/win64.txt)
  if(VELMODB_PAGE)
    file(READ ${notices} text)
    file(READ ${PROJECT_SOURCE_DIR}/cmake/notices/page.txt page_text)
    file(WRITE ${PROJECT_BINARY_DIR}/notices.txt "${text}\n\n${page_text}")
    set(notices ${PROJECT_BINARY_DIR}/notices.txt)
  endif()
  velmo_text_doc(${notices} NOTICES.txt 0)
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
# and, with the page, a stanza for the page, the one file that bundles code
# of others: what Emscripten builds into it is listed in its Comment, as
# none of it is a file of the package or of the source.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(REGEX REPLACE "^MIT License\n\n" "" licence "${licence}")
string(REGEX MATCH "Copyright \\(c\\) ([^\n]+)" holder "${licence}")
set(holder "${CMAKE_MATCH_1}")
string(REGEX REPLACE "^Copyright[^\n]*\n\n" "" licence "${licence}")
string(REGEX REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REGEX REPLACE "\n$" "" licence "${licence}")
string(REGEX REPLACE "\n" "\n " licence "${licence}")
set(page_stanzas "")
if(VELMODB_PAGE)
  set(page_stanzas "
Files: usr/share/velmodb/velmodb.html
Copyright: ${holder}
 2010-2022 The Emscripten Authors
 2005-2020 Rich Felker, et al.
 2003-2021 LLVM Project contributors
License: Expat and Apache-2.0 with LLVM exception and CC0-1.0
Comment: The page is VelmoDB compiled to WebAssembly by Emscripten, which
 builds into it:
 .
 Emscripten's runtime (the page's JavaScript glue) and its system library,
 copyright 2010-2022 The Emscripten Authors, available under the MIT
 licence or the University of Illinois/NCSA Open Source Licence; VelmoDB
 takes it under the MIT licence (Expat).
 .
 musl, the C library Emscripten's is based on, copyright 2005-2020 Rich
 Felker, et al., under the MIT licence (Expat).
 .
 dlmalloc, the memory allocator, written by Doug Lea and released to the
 public domain (CC0-1.0).
 .
 libc++, libc++abi and compiler-rt, the C++ runtime, copyright 2003-2021
 LLVM Project contributors, under Apache-2.0 with LLVM exception.
")
endif()
set(llvm_licence "")
if(VELMODB_PAGE)
  set(llvm_licence "
License: CC0-1.0
 To the extent possible under law, the author has dedicated all copyright
 and related and neighboring rights to this software to the public domain
 worldwide. This software is distributed without any warranty.
 .
 On Debian systems, the complete text of the CC0 1.0 Universal Public
 Domain Dedication is in /usr/share/common-licenses/CC0-1.0.

License: Apache-2.0 with LLVM exception
 On Debian systems, the complete text of the Apache License, Version 2.0,
 is in /usr/share/common-licenses/Apache-2.0. The LLVM exceptions to it:
 .
 As an exception, if, as a result of your compiling your source code,
 portions of this Software are embedded into an Object form of such source
 code, you may redistribute such embedded portions in such Object form
 without complying with the conditions of Sections 4(a), 4(b) and 4(d) of
 the License.
 .
 In addition, if you combine or link compiled forms of this Software with
 software that is licensed under the GPLv2 (\"Combined Software\") and if a
 court of competent jurisdiction determines that the patent provision
 (Section 3), the indemnity provision (Section 9) or other Section of the
 License conflicts with the conditions of the GPLv2, you may retroactively
 and prospectively choose to deem waived or otherwise exclude such
 Section(s) of the License, but only in their entirety and only with
 respect to the Combined Software.
")
endif()
file(WRITE ${PROJECT_BINARY_DIR}/doc/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: VelmoDB
Upstream-Contact: ${VELMODB_MAINTAINER}

Files: *
Copyright: ${holder}
License: Expat
${page_stanzas}
License: Expat
 ${licence}
${llvm_licence}")

add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/doc/changelog.gz
  COMMAND ${CMAKE_COMMAND} -DIN=${PROJECT_SOURCE_DIR}/CHANGELOG.md -DOUT=${PROJECT_BINARY_DIR}/doc/changelog.gz
          -DPACKAGE=velmodb "-DMAINTAINER=${VELMODB_MAINTAINER}" -DVERSION=${VELMODB_VERSION}
          -DDATE=${VELMODB_RELEASE_DATE} -DRELEASED=${VELMODB_RELEASED} -P ${PROJECT_SOURCE_DIR}/cmake/debchangelog.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/cmake/debchangelog.cmake
  COMMENT "Writing the Debian changelog" VERBATIM)
add_custom_target(velmo_docs ALL DEPENDS ${man_gz} ${PROJECT_BINARY_DIR}/doc/changelog.gz)

install(FILES ${man_gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_BINARY_DIR}/doc/copyright ${PROJECT_BINARY_DIR}/doc/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/velmodb)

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
