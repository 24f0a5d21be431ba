# cmake -DPROBE=<fuzz_harness_checks> -DSCRATCH=<folder> -DCHECK=containers|undefined -P FuzzProbeCheck.cmake
# What every fuzz target stands on, run on the probe under the fuzz tests'
# environment. "containers": the standard library's assertions and the
# vector's own check each end the run on a report, and a vector grown within
# its capacity through a member the fuzzer's runtime defines too is no
# report. "undefined": undefined behaviour ends the run on a report that
# shows its stack.
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})

# Runs the probe on Input; Out is what it printed, Failed whether it failed.
function(run input out failed)
  file(WRITE ${SCRATCH}/${input} "${input}")
  execute_process(COMMAND ${PROBE} -artifact_prefix=${SCRATCH}/ ${SCRATCH}/${input}
                  RESULT_VARIABLE status OUTPUT_VARIABLE text ERROR_VARIABLE text)
  set(${out} "${text}" PARENT_SCOPE)
  if(status EQUAL 0)
    set(${failed} FALSE PARENT_SCOPE)
  else()
    set(${failed} TRUE PARENT_SCOPE)
  endif()
endfunction()

# Input must end the run on a report matching every pattern.
function(expect_report input)
  run(${input} text failed)
  if(NOT failed)
    message(FATAL_ERROR "the input '${input}' did not end the run on a report:\n${text}")
  endif()
  foreach(pattern ${ARGN})
    if(NOT text MATCHES "${pattern}")
      message(FATAL_ERROR "the report of the input '${input}' lacks '${pattern}':\n${text}")
    endif()
  endforeach()
endfunction()

if(CHECK STREQUAL "containers")
  expect_report(vector "Assertion '__n < this->size\\(\\)' failed")
  expect_report(capacity "AddressSanitizer: container-overflow")
  run(grow text failed)
  if(failed)
    message(FATAL_ERROR "a vector grown within its capacity ended the run:\n${text}")
  endif()
elseif(CHECK STREQUAL "undefined")
  # The frames of the stack follow the report's line, the probe's first.
  expect_report(undefined "runtime error: signed integer overflow[^\n]*\n[ \t]*#0 0x[0-9a-f]+[^\n]*\n[ \t]*#1 0x")
else()
  message(FATAL_ERROR "unknown check '${CHECK}'")
endif()
file(REMOVE_RECURSE ${SCRATCH})
