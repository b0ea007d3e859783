# SPDX-License-Identifier: MIT
# Signs one Windows executable in place with osslsigncode (Authenticode, SHA-256), with
# the certificate and key that the environment names:
#   QUORVANE_SIGN_CERT            the certificate, and the chain up to its authority
#                                 (PEM or DER)
#   QUORVANE_SIGN_KEY             its private key (PEM or DER)
#   QUORVANE_SIGN_PASSWORD_FILE   (optional) a file whose first line is the key's password
#   QUORVANE_SIGN_TIMESTAMP_URL   (optional) an RFC 3161 time-stamping service, so that
#                                 the signature stays valid after the certificate expires
# The signing time is the release's (SOURCE_DATE_EPOCH), so that signing the same file
# with the same key gives the same bytes.
#
#   cmake -DFILE=... -DOSSLSIGNCODE=... -DEPOCH=... -P Sign.cmake
# cmake/windows/MakeRelease.cmake runs it on the programs, and makensis on the installer
# and the uninstaller it packs.

foreach(variable QUORVANE_SIGN_CERT QUORVANE_SIGN_KEY)
  if(NOT EXISTS "$ENV{${variable}}")
    message(FATAL_ERROR "${variable} names no file: '$ENV{${variable}}'")
  endif()
endforeach()
set(command ${OSSLSIGNCODE} sign -certs $ENV{QUORVANE_SIGN_CERT} -key $ENV{QUORVANE_SIGN_KEY}
    -h sha256 -n Quorvane -time ${EPOCH})
if(DEFINED ENV{QUORVANE_SIGN_PASSWORD_FILE})
  list(APPEND command -readpass $ENV{QUORVANE_SIGN_PASSWORD_FILE})
endif()
if(DEFINED ENV{QUORVANE_SIGN_TIMESTAMP_URL})
  list(APPEND command -ts $ENV{QUORVANE_SIGN_TIMESTAMP_URL})
endif()

set(signed "${FILE}.signed")
file(REMOVE "${signed}")
execute_process(COMMAND ${command} -in "${FILE}" -out "${signed}"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0 OR NOT EXISTS "${signed}")
  file(REMOVE "${signed}")
  message(FATAL_ERROR "osslsigncode could not sign ${FILE}:\n${output}")
endif()
file(RENAME "${signed}" "${FILE}")
