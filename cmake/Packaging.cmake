# SPDX-License-Identifier: MIT
# The Debian package: `cpack -G DEB` in a build folder (scripts/package does it all)
# makes quorvane_<version>-<revision>_<arch>.deb from what `cmake --install` lays out,
# under /usr. Its dependencies are computed by dpkg-shlibdeps from the libraries the
# programs link, so they name the Qt 6 and C library packages the build really used.
# Beside the programs it holds what Debian's policy asks of every package: the
# copyright file, in the machine-readable format, and the Debian changelog
# (cmake/debian/). tests/package checks it, lintian included.

# The one place the maintainer is written: the Maintainer field, the changelog's
# trailer line and the copyright file's contact all take it from here. The project has
# no mailbox of its own, so the default names the developers with an address in the
# .invalid domain, which can never reach anyone (RFC 2606) rather than pretend to;
# a release made by someone who answers mail sets theirs:
#   cmake -DQUORVANE_PACKAGE_MAINTAINER="Name <address>" ...
set(QUORVANE_PACKAGE_MAINTAINER "${QUORVANE_COPYRIGHT_HOLDER} <developers@quorvane.invalid>"
    CACHE STRING "The maintainer of the Debian package: a name and a mail address")
# The revision of the packaging itself: a change of the package alone (its metadata,
# its copyright file) is 1.0.0.1-2, without a new version of the programs.
set(QUORVANE_DEBIAN_REVISION 1)

include(GNUInstallDirs)
set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/quorvane)
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/copyright.in
               ${CMAKE_BINARY_DIR}/debian/copyright @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/changelog.in
               ${CMAKE_BINARY_DIR}/debian/changelog.Debian @ONLY)
# -n keeps the time stamp and name out of the archive, as for the manual pages.
find_program(QUORVANE_GZIP gzip REQUIRED)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/debian/changelog.Debian.gz
  COMMAND ${QUORVANE_GZIP} -9nf -k ${CMAKE_BINARY_DIR}/debian/changelog.Debian
  DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog.Debian
  VERBATIM)
add_custom_target(quorvane_debian_changelog ALL
  DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog.Debian.gz)
install(FILES ${CMAKE_BINARY_DIR}/debian/copyright
              ${CMAKE_BINARY_DIR}/debian/changelog.Debian.gz
        DESTINATION ${doc_dir} COMPONENT doc)
# lintian's overrides, each with its reason above it (tests/package checks that).
install(FILES ${PROJECT_SOURCE_DIR}/cmake/debian/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME quorvane COMPONENT doc)

set(CPACK_PACKAGE_NAME quorvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR ${QUORVANE_COPYRIGHT_HOLDER})
set(CPACK_PACKAGE_CONTACT ${QUORVANE_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "show the MPEG audio frames and edit the ID3v1 tag of MP3 files")
# Written in lines of Debian's width; CPack indents each one, "." is an empty line.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Quorvane walks the MPEG audio frames of an MP3 file and reports what it"
  "found: the number of frames, the play length, MPEG version and layer, CRC,"
  "average bitrate, sample rate, channel mode, emphasis, and the copyright and"
  "original flags. Beside the report it shows the file's ID3v1 tag, whose"
  "fields can be changed and saved back into the file, or removed."
  "."
  "The package holds the dialog program quorvane (Qt 6) and the command-line"
  "companion quorvane-cli, which prints the same report, as text or JSON, and"
  "changes or removes the tag from a shell.")
# Debug information stays in the build folder; the package holds stripped programs.
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${QUORVANE_DEBIAN_REVISION})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${QUORVANE_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt finds its Wayland platform in a package of its own; without it a session that
# asks for it (QT_QPA_PLATFORM=wayland) cannot start the dialog at all.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-wayland)

include(CPack)
