# The Debian package and the tarball that `make package` makes with CPack from an install of this
# build, each from its own install components (packaging/components.cmake picks them):
#
#   keldo_<version>_<arch>.deb            debian, files: the program in /usr on the system's C
#                                         library and ncursesw (opened when it draws on a
#                                         terminal), its man page compressed, the sample list, the
#                                         bash completion, /usr/share/doc/keldo/copyright and
#                                         changelog.gz
#   keldo-<version>-<cpu>-linux.tar.gz    program, files, manual, tarball: one folder to unpack
#                                         anywhere, with the program as built (its runtime inside),
#                                         bin/, share/, LICENSE, LICENSE.ncurses and README.md
#
# A plain install (`make install`) takes neither package's own components. Their maintainer is
# KELDO_PACKAGE_CONTACT, which CMakeLists.txt sets, as the program names it too.

set(keldo_debian_files ${PROJECT_BINARY_DIR}/debian)
include(packaging/debian_files.cmake)
install(TARGETS keldo_debian RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES ${keldo_debian_files}/keldo.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
  COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES ${keldo_debian_files}/copyright ${keldo_debian_files}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES LICENSE LICENSE.ncurses README.md DESTINATION . COMPONENT tarball EXCLUDE_FROM_ALL)

set(CPACK_PACKAGE_NAME keldo)
set(CPACK_PACKAGE_VENDOR "the KELDO authors")
set(CPACK_PACKAGE_CONTACT "${KELDO_PACKAGE_CONTACT}")
# Debian's form: a synopsis without article or full stop, then paragraphs of lines within 80
# columns, which CPack indents and separates with " .".
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION [[
KELDO invents aliases. It reads a plain word list, composes random two-word
names from it, shows sixteen at a time on a full-screen colour text display
labelled A to P, and appends the ones you pick to an output file.

It began life on DOS; this is the same program for today's terminals,
faithful to the byte: for the same word list and the same second of the day
it shows the same aliases in the same order and writes the same output file.
It also reads word lists in UTF-8, prints aliases for scripts without a
screen, and tells what a word list gives.]])

set(CPACK_GENERATOR DEB TGZ)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/packaging/components.cmake)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
  GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# keldo_2.0_amd64.deb, the architecture as dpkg names the build machine's.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The C library, which the program links, worked out by dpkg-shlibdeps; the C++ runtime is linked
# into it. ncursesw and the terminfo library under it are opened when a run first draws on a
# terminal (src/console/linux/curses_loaded.cpp), which dpkg-shlibdeps cannot see: they are named
# here, with the versions it gives for the same calls linked (the package test holds the two
# against each other).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(KELDO_DEBIAN_CURSES_DEPENDS "libncursesw6 (>= 6), libtinfo6 (>= 6)")
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${KELDO_DEBIAN_CURSES_DEPENDS}")
# The completion of the package's /usr/share/bash-completion/completions/keldo takes effect with
# bash-completion, which a system may go without.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS bash-completion)
# utils, not games: it makes a file of names for use elsewhere and serves scripts (--count,
# --stats), and a package in games would belong in /usr/games with its man page in section 6.
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

# keldo-2.0-x86_64-linux.tar.gz, unpacking into keldo-2.0-x86_64-linux/.
string(TOLOWER "${CMAKE_SYSTEM_NAME}" keldo_system)
set(KELDO_TARBALL_NAME keldo-${PROJECT_VERSION}-${CMAKE_SYSTEM_PROCESSOR}-${keldo_system})
set(CPACK_PACKAGE_FILE_NAME ${KELDO_TARBALL_NAME})

include(CPack)
