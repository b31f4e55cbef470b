# What `cmake --install` puts in place and what `cpack` packs: the program, stripped, its
# licence and on POSIX its manual page; a Debian package on Linux, a zip of datmend.exe for
# Windows.
include(GNUInstallDirs)

option(DATMEND_INSTALL_STRIP "Strip the installed program" ON)
if(DATMEND_INSTALL_STRIP)
  # Runs before the program's own install rule, so a plain `cmake --install` strips it
  # as `cmake --install --strip` does.
  install(CODE "set(CMAKE_INSTALL_DO_STRIP TRUE)")
endif()

if(WIN32)
  # The zip unpacks to a folder that holds the program and its notes.
  install(TARGETS datmend RUNTIME DESTINATION .)
  install(FILES README.md LICENSE DESTINATION .)
else()
  install(TARGETS datmend RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES doc/datmend.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

set(DATMEND_PACKAGE_CONTACT "datmend maintainers <maintainers@datmend.invalid>"
    CACHE STRING "Maintainer named in the packages")
set(DATMEND_DEBIAN_REVISION 1)

if(NOT WIN32)
  # The copyright file in Debian's machine-readable format and the Debian changelog, in
  # share/doc/datmend. The licence's terms come from LICENSE: a License paragraph holds them
  # with every line indented by one space and an empty line written as " .".
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
  string(FIND "${licence}" "Permission is hereby granted" terms_start)
  string(SUBSTRING "${licence}" ${terms_start} -1 terms)
  string(STRIP "${terms}" terms)
  string(REPLACE "\n\n" "\n.\n" terms "${terms}")
  string(REPLACE "\n" "\n " DATMEND_LICENSE_TERMS " ${terms}")
  set(DATMEND_COPYRIGHT_LIBRARY "")
  if(DATMEND_PAGES)
    # The chart pages embed uPlot at the version package-lock.json pins; its copyright line
    # is the one of node_modules/uplot/LICENSE.
    file(READ ${PROJECT_SOURCE_DIR}/package-lock.json lock)
    string(JSON uplot_version GET "${lock}" packages node_modules/uplot version)
    set(DATMEND_COPYRIGHT_LIBRARY "
Files: node_modules/uplot/*
Copyright: 2022 Leon Sorokin
License: MIT
Comment: uPlot ${uplot_version}, the chart library inside every chart page that -p writes.
")
  endif()
  set(debian_docs ${CMAKE_BINARY_DIR}/debian)
  configure_file(cmake/debian/copyright.in ${debian_docs}/copyright @ONLY)
  configure_file(cmake/debian/changelog.in ${debian_docs}/changelog.Debian @ONLY)
  # No name and no time stamp inside, so the same changelog gives the same bytes.
  execute_process(COMMAND gzip -9n -c changelog.Debian WORKING_DIRECTORY ${debian_docs}
                  OUTPUT_FILE ${debian_docs}/changelog.Debian.gz RESULT_VARIABLE gzip_result)
  if(NOT gzip_result EQUAL 0)
    message(FATAL_ERROR "gzip failed on the Debian changelog: ${gzip_result}")
  endif()
  install(FILES ${debian_docs}/copyright ${debian_docs}/changelog.Debian.gz
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

set(CPACK_PACKAGE_NAME datmend)
set(CPACK_PACKAGE_VENDOR datmend)
set(CPACK_PACKAGE_CONTACT "${DATMEND_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# Lines of at most 80 characters, as Debian's description field wants them.
set(CPACK_PACKAGE_DESCRIPTION
    "datmend converts the flight-data files that an aircraft engine monitor
downloads (.DAT or .JPI) into one CSV file per flight, or into a copy in the
older format that the maker's PC program EZSave reads.")
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/" "/out/")
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win64)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  # The package's own revision of the release: version 1.0-1, whose changelog is
  # changelog.Debian.gz.
  set(CPACK_DEBIAN_PACKAGE_RELEASE ${DATMEND_DEBIAN_REVISION})
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # The C and C++ runtimes the program links, from dpkg-shlibdeps.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # Debian keeps manual pages compressed; the staged copy is compressed before packing.
  set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/compress_man_pages.cmake)
endif()
include(CPack)
