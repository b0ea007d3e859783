# Checks the version resource linked into a Windows executable, as Explorer's file
# properties read it: the resource compiler turns the executable's resources back into
# a script, which must hold every line below.
#
#   cmake -DRESOURCE_COMPILER=... -DEXECUTABLE=... -DVERSION=1.0.0.1 -P CheckVersionResource.cmake

execute_process(COMMAND ${RESOURCE_COMPILER} --input ${EXECUTABLE} --output-format rc
                OUTPUT_VARIABLE script ERROR_VARIABLE error RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cannot read the resources of ${EXECUTABLE}: ${error}")
endif()

string(REPLACE "." ", " commas ${VERSION})
set(expected
  " FILEVERSION ${commas}\n"
  " PRODUCTVERSION ${commas}\n"
  " FILEOS 0x4\n"                       # 32-bit Windows
  " FILETYPE 0x1\n"                     # an application
  "    BLOCK \"040904B0\"\n"            # US English, Unicode
  "      VALUE \"CompanyName\", \"\"\n"
  "      VALUE \"FileDescription\", \"Quorvane\"\n"
  "      VALUE \"FileVersion\", \"${commas}\"\n"
  "      VALUE \"LegalTrademarks\", \"\"\n"
  "      VALUE \"ProductName\", \"Quorvane\"\n"
  "      VALUE \"ProductVersion\", \"${commas}\"\n"
  "    VALUE \"Translation\", 0x409, 1200\n")
foreach(line IN LISTS expected)
  string(FIND "${script}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the version resource lacks the line\n${line}in\n${script}")
  endif()
endforeach()
if(script MATCHES "FILEFLAGS 0x[1-9a-f]")
  message(FATAL_ERROR "the version resource has file flags:\n${script}")
endif()
