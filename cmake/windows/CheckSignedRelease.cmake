# SPDX-License-Identifier: MIT
# Makes the Windows release signed, as a release is made with a real certificate, with a
# throw-away self-signed one made here, into WORK/signed; then checks every signature
# there with osslsigncode: the installer's, and both programs' in the zip. Each must be
# intact (the digest over the file matches the signed one) and chain to the certificate
# it was made with. A copy with one byte changed must fail, so that the check is known
# to see damage. The installer test checks the signatures of what the installer puts
# on disk, the uninstaller's among them.
#
#   cmake -DWORK=... -DOPENSSL=... -DOSSLSIGNCODE=... -DMAKE_RELEASE=... -DNAME=...
#         <the arguments of MakeRelease.cmake but OUTPUT> -P CheckSignedRelease.cmake

cmake_minimum_required(VERSION 3.20)
if(NOT OPENSSL OR NOT OSSLSIGNCODE)
  message(FATAL_ERROR "openssl and osslsigncode are needed (scripts/setup installs them)")
endif()

include(${CMAKE_CURRENT_LIST_DIR}/../RunChecked.cmake)

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(cert ${WORK}/cert.pem)
set(key ${WORK}/key.pem)
run(${OPENSSL} req -x509 -newkey rsa:2048 -nodes -days 1 -keyout ${key} -out ${cert}
    -subj "/CN=Quorvane test signing" -addext "keyUsage=digitalSignature"
    -addext "extendedKeyUsage=codeSigning")

# Every definition given to this script but its own three goes on to MakeRelease.cmake.
set(release_args)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE 1 ${last})
  set(argument "${CMAKE_ARGV${i}}")
  if(argument MATCHES "^-D" AND NOT argument MATCHES "^-D(WORK|OPENSSL|MAKE_RELEASE)=")
    list(APPEND release_args "${argument}")
  endif()
endforeach()
set(signed ${WORK}/signed)
run(${CMAKE_COMMAND} -E env QUORVANE_SIGN_CERT=${cert} QUORVANE_SIGN_KEY=${key}
    ${CMAKE_COMMAND} -DOUTPUT=${signed} ${release_args} -P ${MAKE_RELEASE})

function(verify file)
  execute_process(COMMAND ${OSSLSIGNCODE} verify -CAfile ${cert} -in ${file}
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  string(REGEX MATCH "Current message digest *: ([0-9A-F]+)" current "${out}")
  set(current ${CMAKE_MATCH_1})
  string(REGEX MATCH "Calculated message digest *: ([0-9A-F]+)" calculated "${out}")
  set(calculated ${CMAKE_MATCH_1})
  if(NOT result EQUAL 0 OR current STREQUAL "" OR NOT current STREQUAL calculated
     OR NOT out MATCHES "Subject: /CN=Quorvane test signing"
     OR NOT out MATCHES "\nSignature verification: ok\n")
    message(FATAL_ERROR "the signature of ${file} does not hold (${result}):\n${out}")
  endif()
endfunction()

set(installer ${signed}/${NAME}-setup.exe)
verify(${installer})
set(unpacked ${WORK}/unpacked)
file(MAKE_DIRECTORY ${unpacked})
run(${CMAKE_COMMAND} -E tar xf ${signed}/${NAME}.zip WORKING_DIRECTORY ${unpacked})
file(GLOB programs ${unpacked}/${NAME}/*.exe)
list(LENGTH programs count)
if(NOT count EQUAL 2)
  message(FATAL_ERROR "the zip holds ${count} programs: ${programs}")
endif()
foreach(program IN LISTS programs)
  verify(${program})
endforeach()

# One byte changed in the middle of the installer: osslsigncode must refuse it.
set(damaged ${WORK}/damaged.exe)
file(COPY_FILE ${installer} ${damaged})
# (No semicolons in the program: CMake would split the argument there.)
run(${PYTHON} -c "import sys\nb = bytearray(open(sys.argv[1], 'rb').read())\nb[len(b) // 2] ^= 0xFF\nopen(sys.argv[1], 'wb').write(b)\n"
    ${damaged})
execute_process(COMMAND ${OSSLSIGNCODE} verify -CAfile ${cert} -in ${damaged}
                RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
if(result EQUAL 0)
  message(FATAL_ERROR "osslsigncode accepts the signature of a changed installer")
endif()
file(REMOVE ${damaged})
