# cmake -DPROBE=<fuzz_harness_checks> -DSCRATCH=<folder> -P FuzzFolderCheck.cmake
# The fuzz targets' folder under TMPDIR: a run that ends on a report leaves
# its folder there (nothing of the run can remove it), and the next run
# removes it, and its own when it ends.
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH}/tmp)
file(WRITE ${SCRATCH}/crash "crash")
file(WRITE ${SCRATCH}/fine "fine")

function(run input expect_report)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env TMPDIR=${SCRATCH}/tmp
                          ${PROBE} -artifact_prefix=${SCRATCH}/ ${SCRATCH}/${input}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(expect_report AND status EQUAL 0)
    message(FATAL_ERROR "the input '${input}' did not end the run on a report:\n${out}")
  elseif(NOT expect_report AND NOT status EQUAL 0)
    message(FATAL_ERROR "the input '${input}' failed:\n${out}")
  endif()
endfunction()

run(crash TRUE)
file(GLOB left ${SCRATCH}/tmp/*)
list(LENGTH left count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "a run ended on a report should leave its one folder under TMPDIR; found: ${left}")
endif()
run(fine FALSE)
file(GLOB left ${SCRATCH}/tmp/*)
if(left)
  message(FATAL_ERROR "left under TMPDIR after a run that ended well: ${left}")
endif()
file(REMOVE_RECURSE ${SCRATCH})
