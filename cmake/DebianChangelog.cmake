# Writes CHANGELOG.md as the Debian changelog of the native package:
#   cmake -DINPUT=CHANGELOG.md -DOUTPUT=changelog -DPACKAGE=folivex
#         -DMAINTAINER="Name <address>" -DDISTRIBUTION=bookworm -P DebianChangelog.cmake
include(${CMAKE_CURRENT_LIST_DIR}/Changelog.cmake)
folivex_changelog_to_debian("${INPUT}" "${PACKAGE}" "${MAINTAINER}" "${DISTRIBUTION}" text)
file(WRITE "${OUTPUT}" "${text}")
