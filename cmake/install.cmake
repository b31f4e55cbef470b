# What `cmake --install` puts in place and what `cpack` packs: the program, stripped, and
# on POSIX its manual page; a Debian package on Linux, a zip of datmend.exe for Windows.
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
  install(FILES README.md DESTINATION .)
else()
  install(TARGETS datmend RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES doc/datmend.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

set(DATMEND_PACKAGE_CONTACT "datmend maintainers <maintainers@datmend.invalid>"
    CACHE STRING "Maintainer named in the packages")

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
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # The C and C++ runtimes the program links, from dpkg-shlibdeps.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # Debian keeps manual pages compressed; the staged copy is compressed before packing.
  set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/compress_man_pages.cmake)
endif()
include(CPack)
