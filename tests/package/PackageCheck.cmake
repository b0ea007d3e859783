# Builds the Debian package from a finished build folder, as scripts/package does, and
# checks what a user gets from it: both programs, both manual pages, the menu entry and
# the icons under /usr, owned by root; the control fields, with the Qt 6 libraries among
# the computed dependencies; PNG icons of the sizes their folders name; a packaged CLI
# that runs; manual pages that render without a warning and show an example of every
# option that --help lists.
#   cmake -DBUILD_DIR=... -DWORK_DIR=... -DVERSION=... -DCPACK=... -DDPKG_DEB=... -DMAN=...
#         -P PackageCheck.cmake

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out
                  ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    string(JOIN " " command ${ARGN})
    message(FATAL_ERROR "${command} failed (${result}):\n${out}${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
endfunction()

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
set(deb ${WORK_DIR}/quorvane_${VERSION}_${arch}.deb)
file(GLOB debs ${WORK_DIR}/*.deb)
expect("cpack made '${debs}', not ${deb}" debs STREQUAL deb)

# --- the files: each one there, nothing outside /usr, all owned by root
run(${DPKG_DEB} --contents ${deb})
set(listing "${out}")
set(icons ./usr/share/icons/hicolor)
set(expected
  "-rwxr-xr-x ./usr/bin/quorvane"
  "-rwxr-xr-x ./usr/bin/quorvane-cli"
  "-rw-r--r-- ./usr/share/man/man1/quorvane.1.gz"
  "-rw-r--r-- ./usr/share/man/man1/quorvane-cli.1.gz"
  "-rw-r--r-- ./usr/share/applications/quorvane.desktop"
  "-rw-r--r-- ${icons}/16x16/apps/quorvane.png"
  "-rw-r--r-- ${icons}/32x32/apps/quorvane.png"
  "-rw-r--r-- ${icons}/48x48/apps/quorvane.png"
  "-rw-r--r-- ${icons}/256x256/apps/quorvane.png"
  "-rw-r--r-- ${icons}/16x16/apps/quorvane.xpm"
  "-rw-r--r-- ${icons}/32x32/apps/quorvane.xpm")
foreach(entry IN LISTS expected)
  string(REPLACE " " ";" parts "${entry}")
  list(GET parts 0 mode)
  list(GET parts 1 path)
  string(REGEX MATCH "(^|\n)${mode} root/root +[0-9]+ [-0-9]+ [:0-9]+ ${path}\n" found
         "${listing}")
  expect("the package lacks ${path} (${mode}, root/root):\n${listing}" found)
endforeach()
string(REGEX MATCHALL "[^\n]+\n" lines "${listing}")
foreach(line IN LISTS lines)
  if(NOT line MATCHES " root/root +[0-9]+ [-0-9]+ [:0-9]+ \\./usr/")
    message(FATAL_ERROR "not a root-owned file under /usr: ${line}")
  endif()
endforeach()

# --- the control fields
function(expect_field name pattern)
  run(${DPKG_DEB} --field ${deb} ${name})
  string(STRIP "${out}" value)
  if(NOT value MATCHES "${pattern}")
    message(FATAL_ERROR "${name}: '${value}' does not match '${pattern}'")
  endif()
endfunction()
string(REPLACE "." "\\." version_pattern "${VERSION}")
expect_field(Package "^quorvane$")
expect_field(Version "^${version_pattern}$")
expect_field(Architecture "^${arch}$")
expect_field(Maintainer "^[^<>]+ <[^<>@ ]+@[^<>@ ]+>$")
expect_field(Section "^sound$")
expect_field(Description "^[a-z].+\n .+")
foreach(library libqt6core6 libqt6gui6 libqt6widgets6 libc6)
  expect_field(Depends "(^|, )${library} \\(>= [0-9][^)]*\\)(,|$)")
endforeach()

# --- what is inside
set(root ${WORK_DIR}/root)
run(${DPKG_DEB} --extract ${deb} ${root})
foreach(size 16 32 48 256)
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
