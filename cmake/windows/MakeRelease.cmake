# SPDX-License-Identifier: MIT
# Makes the Windows release of one architecture from a finished build, into OUTPUT:
#   NAME.zip            one folder NAME/ with the programs, README.txt, LICENSE.txt and
#                       THIRD-PARTY-NOTICES.txt, for running without installing
#   NAME-setup.exe      the installer (cmake/windows/quorvane.nsi) of the same files
#   NAME-debug/         the programs' debug information, kept apart (not shipped)
#   NAME/               the files as they were packed
# where NAME is quorvane-VERSION-windows-ARCH.
#
# The programs are stripped of their debug information and symbols. Text files get
# Windows line ends. Everything is stamped with the time of the release, which is
# SOURCE_DATE_EPOCH when the environment sets it and else the time of the last commit,
# so the same commit gives the same zip and installer, byte for byte. With
# QUORVANE_SIGN_CERT and QUORVANE_SIGN_KEY in the environment, the programs, the
# uninstaller and the installer are signed (cmake/windows/Sign.cmake).
#
#   cmake -DOUTPUT=DIR -DSOURCE_DIR=... -DNAME=... -DARCH=x86_64 -DVERSION=...
#         -DPROGRAMS=a.exe,b.exe -DSTRIP=... -DOBJCOPY=... -DPYTHON=... -DMAKENSIS=...
#         -DICON=... -DCOPYRIGHT=... -DPUBLISHER=... [-DOSSLSIGNCODE=...]
#         -P MakeRelease.cmake

cmake_minimum_required(VERSION 3.20)
string(REPLACE "," ";" PROGRAMS "${PROGRAMS}")
set(here ${CMAKE_CURRENT_LIST_DIR})

include(${CMAKE_CURRENT_LIST_DIR}/../RunChecked.cmake)

# --- the time of the release
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(epoch $ENV{SOURCE_DATE_EPOCH})
else()
  find_program(GIT git)
  if(NOT GIT)
    message(FATAL_ERROR "git is needed for the time of the last commit (scripts/setup installs "
                        "it), or set SOURCE_DATE_EPOCH to the release's time (seconds since 1970)")
  endif()
  # A checkout of another owner (a CI runner's clone, built as root) is one git would
  # refuse; the build runs this very checkout's code anyway, so its history is trusted.
  execute_process(COMMAND ${GIT} -c safe.directory=${SOURCE_DIR} -C ${SOURCE_DIR} log -1
                          --format=%ct
                  OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE result ERROR_QUIET)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${SOURCE_DIR} is not a git checkout: set SOURCE_DATE_EPOCH to the "
                        "release's time (seconds since 1970)")
  endif()
endif()
if(NOT epoch MATCHES "^[0-9]+$")
  message(FATAL_ERROR "SOURCE_DATE_EPOCH is not a number of seconds: '${epoch}'")
endif()

# --- signing, when a certificate is given
set(sign FALSE)
if(DEFINED ENV{QUORVANE_SIGN_CERT} OR DEFINED ENV{QUORVANE_SIGN_KEY})
  if(NOT DEFINED ENV{QUORVANE_SIGN_CERT} OR NOT DEFINED ENV{QUORVANE_SIGN_KEY})
    message(FATAL_ERROR "signing needs both QUORVANE_SIGN_CERT and QUORVANE_SIGN_KEY")
  endif()
  if(NOT OSSLSIGNCODE)
    message(FATAL_ERROR "signing needs osslsigncode (scripts/setup installs it)")
  endif()
  set(sign TRUE)
  set(sign_command ${CMAKE_COMMAND} -DOSSLSIGNCODE=${OSSLSIGNCODE} -DEPOCH=${epoch})
endif()

# --- the files
set(stage ${OUTPUT}/${NAME})
set(debug ${OUTPUT}/${NAME}-debug)
file(REMOVE_RECURSE ${OUTPUT})
file(MAKE_DIRECTORY ${stage} ${debug})

# The time stamp in each program's header becomes the release's: strip writes
# SOURCE_DATE_EPOCH there.
foreach(program IN LISTS PROGRAMS)
  get_filename_component(name ${program} NAME)
  run(${OBJCOPY} --only-keep-debug ${program} ${debug}/${name}.debug)
  run(${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${epoch}
      ${STRIP} --strip-all -o ${stage}/${name} ${program})
  if(sign)
    run(${sign_command} -DFILE=${stage}/${name} -P ${here}/Sign.cmake)
  endif()
endforeach()

# Text for Notepad: CRLF line ends.
function(write_text name content)
  string(REPLACE "\r\n" "\n" content "${content}")
  string(REPLACE "\n" "\r\n" content "${content}")
  file(WRITE ${stage}/${name} "${content}")
endfunction()

if(ARCH STREQUAL "x86_64")
  set(ARCH_NAME "64-bit")
else()
  set(ARCH_NAME "32-bit")
endif()
set(INSTALLER ${NAME}-setup.exe)
string(LENGTH "Quorvane ${VERSION} for Windows (${ARCH_NAME})" length)
string(REPEAT "=" ${length} UNDERLINE)
file(READ ${here}/README.txt.in readme)
string(CONFIGURE "${readme}" readme @ONLY)
write_text(README.txt "${readme}")
file(READ ${SOURCE_DIR}/LICENSE license)
write_text(LICENSE.txt "${license}")
# The GNU GPL's text, to which the GCC runtime's notice refers, comes from the build
# machine's copy (Debian's base-files).
file(READ ${here}/THIRD-PARTY-NOTICES.txt notices)
file(READ /usr/share/common-licenses/GPL-3 gpl)
write_text(THIRD-PARTY-NOTICES.txt "${notices}\n\n${gpl}")

file(GLOB_RECURSE staged LIST_DIRECTORIES TRUE ${stage}/*)
run(touch --no-dereference --date=@${epoch} ${stage} ${staged})

# --- the zip
run(${PYTHON} ${here}/reproducible_zip.py ${OUTPUT}/${NAME}.zip ${epoch} ${OUTPUT} ${NAME})

# --- the installer; makensis signs the uninstaller and the installer itself.
set(defines -DARCH=${ARCH} -DVERSION=${VERSION} -DSTAGE=${stage} -DICON=${ICON}
    -DOUTFILE=${OUTPUT}/${INSTALLER} "-DPUBLISHER=${PUBLISHER}" "-DCOPYRIGHT=${COPYRIGHT}")
if(sign)
  string(JOIN "\" \"" quoted ${sign_command} -DFILE=%1 -P ${here}/Sign.cmake)
  list(APPEND defines "-DSIGN=\"${quoted}\"")
endif()
run(${MAKENSIS} -V2 -WX -NOCD -INPUTCHARSET UTF8 ${defines} ${here}/quorvane.nsi)
