# Shared by the scripts that run the real tallyvane-cli (CLI, WORK given with -D):
# run_cli() checks the exit code and leaves the output in `out` and `err`;
# WORK starts empty.

function(run_cli expected_rc)
  execute_process(COMMAND ${CLI} ${ARGN}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc STREQUAL "${expected_rc}")
    message(FATAL_ERROR "tallyvane-cli ${ARGN}: exit code ${rc}, expected ${expected_rc}\n${out}\n${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
