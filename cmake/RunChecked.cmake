# SPDX-License-Identifier: MIT
# run(COMMAND [ARG...]) for the project's cmake -P scripts: runs the command and stops the
# script when it fails, naming it and showing all it printed; otherwise it leaves its
# standard output in the caller's `out` and its standard error in `err`.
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
