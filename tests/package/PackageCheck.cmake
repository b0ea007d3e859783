# SPDX-License-Identifier: MIT
# Builds the Debian package from a finished build folder, as scripts/package does, and
# checks what a user gets from it: both programs, both manual pages, the menu entry, the
# icons, the copyright file and the changelog under /usr, owned by root, and nothing
# else; the control fields, with the Qt 6 libraries among the computed dependencies and
# Qt's Wayland platform recommended; PNG icons of the sizes their folders name and the
# scalable SVG; a copyright file in the machine-readable format and a changelog whose
# latest entry is this version, both naming the package's maintainer; a packaged CLI
# that runs; manual pages that render without a warning and show an example of every
# option that --help lists; and lintian finding no error and no warning (an override
# only with its reason written above it).
#   cmake -DBUILD_DIR=... -DWORK_DIR=... -DVERSION=... -DCPACK=... -DDPKG_DEB=... -DMAN=...
#         -DLINTIAN=... -P PackageCheck.cmake

include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/RunChecked.cmake)

# expect(MESSAGE CONDITION...): stops with MESSAGE unless the if() condition holds.
function(expect what)
  if(NOT (${ARGN}))
    message(FATAL_ERROR "${what}")
  endif()
endfunction()

# --- the package file
file(REMOVE_RECURSE ${WORK_DIR})
run(${CPACK} -G DEB --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK_DIR})
run(dpkg --print-architecture)
string(STRIP "${out}" arch)
file(GLOB debs ${WORK_DIR}/*.deb)
list(LENGTH debs count)
expect("cpack made '${debs}', not one package" count EQUAL 1)
# The version is the program's and the revision of its packaging: 1.0.0.1-1.
run(${DPKG_DEB} --field ${debs} Version)
string(STRIP "${out}" package_version)
string(REPLACE "." "\\." version_pattern "${VERSION}")
expect("the package's version ${package_version} is not ${VERSION}-REVISION"
       package_version MATCHES "^${version_pattern}-[0-9]+$")
set(deb ${WORK_DIR}/quorvane_${package_version}_${arch}.deb)
expect("cpack made ${debs}, not ${deb}" debs STREQUAL deb)

# --- the files: each one there, nothing outside /usr, all owned by root
run(${DPKG_DEB} --contents ${deb})
set(listing "${out}")
set(icons ./usr/share/icons/hicolor)
set(icon_sizes 16 24 32 48 64 128 256)
set(expected
  "-rwxr-xr-x ./usr/bin/quorvane"
  "-rwxr-xr-x ./usr/bin/quorvane-cli"
  "-rw-r--r-- ./usr/share/man/man1/quorvane.1.gz"
  "-rw-r--r-- ./usr/share/man/man1/quorvane-cli.1.gz"
  "-rw-r--r-- ./usr/share/applications/quorvane.desktop"
  "-rw-r--r-- ./usr/share/doc/quorvane/copyright"
  "-rw-r--r-- ./usr/share/doc/quorvane/changelog.Debian.gz"
  "-rw-r--r-- ./usr/share/lintian/overrides/quorvane"
  "-rw-r--r-- ${icons}/scalable/apps/quorvane.svg")
foreach(size IN LISTS icon_sizes)
  list(APPEND expected "-rw-r--r-- ${icons}/${size}x${size}/apps/quorvane.png")
endforeach()
foreach(entry IN LISTS expected)
  string(REPLACE " " ";" parts "${entry}")
  list(GET parts 0 mode)
  list(GET parts 1 path)
  string(REGEX MATCH "(^|\n)${mode} root/root +[0-9]+ [-0-9]+ [:0-9]+ ${path}\n" found
         "${listing}")
  expect("the package lacks ${path} (${mode}, root/root):\n${listing}" found)
endforeach()
string(REGEX MATCHALL "[^\n]+\n" lines "${listing}")
set(files 0)
foreach(line IN LISTS lines)
  if(NOT line MATCHES " root/root +[0-9]+ [-0-9]+ [:0-9]+ \\./usr/")
    message(FATAL_ERROR "not a root-owned file under /usr: ${line}")
  endif()
  if(NOT line MATCHES "^d")
    math(EXPR files "${files} + 1")
  endif()
endforeach()
list(LENGTH expected expected_files)
expect("the package holds ${files} files, not the ${expected_files} listed:\n${listing}"
       files EQUAL expected_files)

# --- the control fields
function(expect_field name pattern)
  run(${DPKG_DEB} --field ${deb} ${name})
  string(STRIP "${out}" value)
  if(NOT value MATCHES "${pattern}")
    message(FATAL_ERROR "${name}: '${value}' does not match '${pattern}'")
  endif()
endfunction()
expect_field(Package "^quorvane$")
expect_field(Architecture "^${arch}$")
expect_field(Maintainer "^[^<>]+ <[^<>@ ]+@[^<>@ ]+>$")
expect_field(Section "^sound$")
expect_field(Description "^[a-z].+\n .+")
foreach(library libqt6core6 libqt6gui6 libqt6widgets6 libc6)
  expect_field(Depends "(^|, )${library} \\(>= [0-9][^)]*\\)(,|$)")
endforeach()
expect_field(Recommends "(^|, )qt6-wayland(,|$)")
run(${DPKG_DEB} --field ${deb} Maintainer)
string(STRIP "${out}" maintainer)

# --- what is inside
set(root ${WORK_DIR}/root)
run(${DPKG_DEB} --extract ${deb} ${root})
foreach(size IN LISTS icon_sizes)
  # A PNG's width and height are the 4-byte big-endian numbers at bytes 16 and 20.
  set(png ${root}/usr/share/icons/hicolor/${size}x${size}/apps/quorvane.png)
  file(READ ${png} header LIMIT 24 HEX)
  string(SUBSTRING "${header}" 0 16 signature)
  string(SUBSTRING "${header}" 32 8 width)
  string(SUBSTRING "${header}" 40 8 height)
  math(EXPR width "0x${width}")
  math(EXPR height "0x${height}")
  expect("${png} is not a ${size}x${size} PNG (${width}x${height})"
         signature STREQUAL 89504e470d0a1a0a AND width EQUAL size AND height EQUAL size)
endforeach()
file(READ ${root}/usr/share/icons/hicolor/scalable/apps/quorvane.svg svg)
expect("the scalable icon is not an SVG drawing" svg MATCHES "<svg [^>]*viewBox=")

# --- the copyright file and the changelog, as Debian's policy asks for them
set(doc ${root}/usr/share/doc/quorvane)
file(READ ${doc}/copyright copyright)
expect("the copyright file is not in the machine-readable format:\n${copyright}"
       copyright MATCHES "^Format: https://www\\.debian\\.org/doc/packaging-manuals/copyright-format/1\\.0/\n")
foreach(pattern "\nUpstream-Contact: ${maintainer}\n" "\nFiles: \\*\nCopyright: [0-9]+ The Quorvane developers\nLicense: Expat\n"
                "\nLicense: Expat\n Permission is hereby granted" "\nLicense: BSD-3-clause\n"
                "CLI11" "JSON for Modern C\\+\\+" "/usr/share/common-licenses/LGPL-3")
  expect("the copyright file lacks '${pattern}':\n${copyright}" copyright MATCHES "${pattern}")
endforeach()
execute_process(COMMAND gzip -dc ${doc}/changelog.Debian.gz OUTPUT_VARIABLE changelog
                RESULT_VARIABLE result)
expect("changelog.Debian.gz does not decompress" result EQUAL 0)
string(REPLACE "+" "\\+" maintainer_pattern "${maintainer}")
string(REPLACE "." "\\." maintainer_pattern "${maintainer_pattern}")
string(REGEX MATCH
  "^quorvane \\(${package_version}\\) [a-z]+; urgency=[a-z]+\n\n(  [^\n]*\n|\n)+ -- ${maintainer_pattern}  [A-Z][a-z][a-z], "
  latest "${changelog}")
expect("the changelog's latest entry is not ${package_version} by ${maintainer}:\n${changelog}"
       latest)

# --- lintian: no error, no warning; an override only with its reason above it
set(overrides ${root}/usr/share/lintian/overrides/quorvane)
if(EXISTS ${overrides})
  file(STRINGS ${overrides} lines)
  set(reason FALSE)
  foreach(line IN LISTS lines)
    if(line MATCHES "^#")
      set(reason TRUE)
    elseif(NOT line STREQUAL "")
      expect("the lintian override '${line}' gives no reason above it" reason)
      set(reason FALSE)
    endif()
  endforeach()
endif()
execute_process(COMMAND ${LINTIAN} --fail-on error,warning --display-info ${deb}
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(REGEX MATCHALL "(^|\n)[EW]: [^\n]*" complaints "${out}")
expect("lintian complains about the package (${result}):\n${out}${err}"
       result EQUAL 0 AND NOT complaints)

run(${root}/usr/bin/quorvane-cli --version)
if(NOT out STREQUAL "quorvane-cli ${VERSION}\n")
  message(FATAL_ERROR "the packaged CLI says '${out}'")
endif()
run(${root}/usr/bin/quorvane-cli --help)
string(REGEX MATCHALL "\n  -[-a-z,]+" option_columns "${out}")
set(options)
foreach(column IN LISTS option_columns)
  string(STRIP "${column}" column)
  string(REPLACE "," ";" names "${column}")
  list(APPEND options ${names})
endforeach()
list(LENGTH options option_count)
expect("no options found in --help:\n${out}" option_count GREATER 1)

# man renders a page as a reader sees it, and --warnings makes groff report what it
# cannot set (an unknown request, a broken escape, a line it cannot fit).
function(render page)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 MANWIDTH=80
                          ${MAN} --warnings -E UTF-8 -l ${page}
                  RESULT_VARIABLE result OUTPUT_VARIABLE text ERROR_VARIABLE err)
  if(NOT result EQUAL 0 OR NOT err STREQUAL "")
    message(FATAL_ERROR "man cannot render ${page} cleanly (${result}):\n${err}")
  endif()
  set(text "${text}" PARENT_SCOPE)
endfunction()

set(man1 ${root}/usr/share/man/man1)
foreach(page quorvane quorvane-cli)
  render(${man1}/${page}.1.gz)
  foreach(section NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" FILES "TEXT ENCODING")
    string(FIND "${text}" "\n${section}\n" at)
    expect("${page}.1 has no ${section} section:\n${text}" NOT at EQUAL -1)
  endforeach()
  string(FIND "${text}" "Windows-1252" at)
  expect("${page}.1 does not name the tag's encoding" NOT at EQUAL -1)
  string(FIND "${text}" "${VERSION}" at)
  expect("${page}.1 does not name version ${VERSION}" NOT at EQUAL -1)
endforeach()

# The CLI's page is made from --help, so every option is listed by itself; its examples
# are written by hand and must keep up: each option is used on an example command line.
render(${man1}/quorvane-cli.1.gz)
string(REGEX MATCH "\nEXAMPLES\n.*" examples "${text}")
string(REGEX MATCHALL "\n +quorvane-cli [^\n]*" commands "${examples}")
foreach(option IN LISTS options)
  string(REGEX MATCH "quorvane-cli ([^\n]* )?${option}( |;|\n|$)" used "${commands}")
  expect("the EXAMPLES of quorvane-cli.1 show no command with ${option}" used)
endforeach()
foreach(option IN LISTS options)
  string(FIND "${text}" "${option}" at)
  expect("quorvane-cli.1 does not list ${option}" NOT at EQUAL -1)
endforeach()

file(REMOVE_RECURSE ${WORK_DIR})
