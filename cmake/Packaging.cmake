# Installed documentation, the Debian package and the source tarball.
#
# One version, the project's, reaches `folivex --version`, the manual page and
# the package; CHANGELOG.md's newest section must name it, and its date is the
# release date the manual page shows.

include(${CMAKE_CURRENT_LIST_DIR}/Changelog.cmake)

set(FOLIVEX_MAINTAINER "Folivex developers <dev@folivex.example>")
# The Debian release the package is built for and tested on.
set(FOLIVEX_DEBIAN_DISTRIBUTION bookworm)
# Run-time needs that no linked library reveals: the fonts the text is drawn in.
set(FOLIVEX_RUNTIME_PACKAGES fonts-dejavu-core)

set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/CHANGELOG.md
  ${PROJECT_SOURCE_DIR}/LICENSE
  ${PROJECT_SOURCE_DIR}/doc/package-description.txt)

folivex_changelog_newest(${PROJECT_SOURCE_DIR}/CHANGELOG.md changelogVersion FOLIVEX_RELEASE_DATE)
if(NOT changelogVersion STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "CHANGELOG.md: the newest section is ${changelogVersion} but the project's version is "
                      "${PROJECT_VERSION}; give the changes of ${PROJECT_VERSION} a section of their own")
endif()

set(docDir ${CMAKE_BINARY_DIR}/doc)
configure_file(${PROJECT_SOURCE_DIR}/doc/folivex.1.in ${docDir}/folivex.1 @ONLY)

# The copyright file takes the holder, the years and the licence's text from
# LICENSE, so that the two cannot disagree.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
if(NOT licence MATCHES "\nCopyright \\(c\\) ([0-9, -]+) ([^\n]+)\n")
  message(FATAL_ERROR "LICENSE: no line \"Copyright (c) YEARS HOLDER\"")
endif()
set(FOLIVEX_COPYRIGHT_YEARS "${CMAKE_MATCH_1}")
set(FOLIVEX_COPYRIGHT_HOLDER "${CMAKE_MATCH_2}")
string(FIND "${licence}" "Permission is hereby granted" licenceStart)
if(licenceStart LESS 0)
  message(FATAL_ERROR "LICENSE: not the MIT licence's text")
endif()
string(SUBSTRING "${licence}" ${licenceStart} -1 licence)
string(STRIP "${licence}" licence)
# One space before every line, " ." for an empty one.
string(REPLACE "\n" "\n " licence " ${licence}")
string(REGEX REPLACE "\n \n" "\n .\n" licence "${licence}")
string(REGEX REPLACE "\n \n" "\n .\n" FOLIVEX_LICENSE_TEXT "${licence}")
configure_file(${PROJECT_SOURCE_DIR}/doc/copyright.in ${docDir}/copyright @ONLY)

# The package's changelog, in Debian's format, made here so that a malformed
# CHANGELOG.md stops the configuration; written only when it changes.
folivex_changelog_to_debian(${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_NAME} "${FOLIVEX_MAINTAINER}"
                            ${FOLIVEX_DEBIAN_DISTRIBUTION} debianChangelog)
file(WRITE ${docDir}/changelog.Debian.part "${debianChangelog}")
file(COPY_FILE ${docDir}/changelog.Debian.part ${docDir}/changelog.Debian ONLY_IF_DIFFERENT)
file(REMOVE ${docDir}/changelog.Debian.part)

# Debian wants the manual page and the changelog compressed with gzip -9n
# (no name, no time stamp), so the package comes out the same on every build.
find_program(FOLIVEX_GZIP gzip REQUIRED)
add_custom_command(OUTPUT ${docDir}/man1/folivex.1.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${docDir}/folivex.1 ${docDir}/man1/folivex.1
  COMMAND ${FOLIVEX_GZIP} -9nf ${docDir}/man1/folivex.1
  DEPENDS ${docDir}/folivex.1
  VERBATIM)
add_custom_command(OUTPUT ${docDir}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${docDir}/changelog.Debian ${docDir}/changelog
  COMMAND ${FOLIVEX_GZIP} -9nf ${docDir}/changelog
  DEPENDS ${docDir}/changelog.Debian
  VERBATIM)
add_custom_target(folivex_docs ALL DEPENDS ${docDir}/man1/folivex.1.gz ${docDir}/changelog.gz)

install(FILES ${docDir}/man1/folivex.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES README.md ${docDir}/copyright ${docDir}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The pages the manual page points to.
install(FILES doc/pictures/page-480x272.jpg doc/pictures/page-240x320.jpg DESTINATION ${CMAKE_INSTALL_DOCDIR}/pictures)

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR "${FOLIVEX_COPYRIGHT_HOLDER}")
set(CPACK_PACKAGE_CONTACT "${FOLIVEX_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "turn a text document into numbered JPEG pages for a picture viewer")
file(READ ${PROJECT_SOURCE_DIR}/doc/package-description.txt CPACK_PACKAGE_DESCRIPTION)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
# The patterns only --hyphenate needs, and says so when they are missing: as
# dependencies they would bring in a word processor through their own
# recommendations.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "hyphen-ru, hyphen-en-us")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
# The DEB generator installs below /usr by itself; CPACK_PACKAGING_INSTALL_PREFIX
# would also put the source tarball's files under usr/.
# Dependencies: what dpkg-shlibdeps finds for the installed binaries, worked
# out when cpack runs (CPackProjectConfig.cmake), plus the fonts. CPack's own
# CPACK_DEBIAN_PACKAGE_SHLIBDEPS would also put ldconfig calls into postinst
# and postrm for any shared object under usr/lib, and the private library in
# usr/lib/folivex is found through the binaries' RPATH, never through
# ldconfig; nor does it get a shlibs file, as no other package may link it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
# The binaries install() puts into the package, and the targets that make
# them and the rest of its files.
set(packagedBinaries "$<TARGET_FILE:folivex>;$<TARGET_FILE:folivex_win32>;$<TARGET_FILE:ijl11>")
set(packagedTargets folivex folivex_win32 ijl11 folivex_docs)
configure_file(${CMAKE_CURRENT_LIST_DIR}/CPackProjectConfig.cmake.in ${CMAKE_BINARY_DIR}/CPackProjectConfig.cmake.in @ONLY)
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/CPackProjectConfig.cmake INPUT ${CMAKE_BINARY_DIR}/CPackProjectConfig.cmake.in)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/CPackProjectConfig.cmake)

# The source tarball (cpack --config CPackSourceConfig.cmake): the tree as
# checked in, without build folders, pages of a trial run, packages or
# editors' leftovers.
string(REGEX REPLACE "([][+.*?()^$|\\\\])" "\\\\\\1" topDir "${PROJECT_SOURCE_DIR}")
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION})
set(CPACK_SOURCE_IGNORE_FILES
  "^${topDir}/\\.git(/|$)"
  "^${topDir}/build[^/]*/"
  "^${topDir}/pages/"
  "\\.deb$"
  "~$"
  "\\.swp$")
# CPack writes the patterns into CPackSourceConfig.cmake as they are, where
# they are read once more: their backslashes have to survive that.
string(REPLACE "\\" "\\\\" CPACK_SOURCE_IGNORE_FILES "${CPACK_SOURCE_IGNORE_FILES}")
include(CPack)
# cpack builds what the package holds and nothing else
# (CPackProjectConfig.cmake), so installing must not wait for every target:
# that would build the tests and benchmarks first, one file at a time.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
