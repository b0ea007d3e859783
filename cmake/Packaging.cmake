# The Debian package: `cpack -G DEB` in a build folder (scripts/package does it all)
# makes quorvane_<version>_<arch>.deb from what `cmake --install` lays out, under /usr.
# Its dependencies are computed by dpkg-shlibdeps from the libraries the programs link,
# so they name the Qt 6 and C library packages the build really used.

set(QUORVANE_PACKAGE_MAINTAINER
    "Quorvane maintainers <maintainers@users.noreply.c-seed-c5fd8f2c.example>"
    CACHE STRING "The Maintainer field of the Debian package")

set(CPACK_PACKAGE_NAME quorvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Quorvane")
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
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${QUORVANE_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

include(CPack)
