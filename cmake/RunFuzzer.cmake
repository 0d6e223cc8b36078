# Runs one libFuzzer target for a while on its seeds (fuzz/CMakeLists.txt,
# target fuzz_run):
#   cmake -DFUZZER=exe -DCORPUS=seeds -DWORK=dir -DSECONDS=n -P RunFuzzer.cmake
# New inputs go to WORK/found, never among the seeds; the whole log to
# WORK/log.txt. Prints the run's statistics, or on a failure the log's end,
# with the input that failed kept in WORK.
foreach(var FUZZER CORPUS WORK SECONDS)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "RunFuzzer.cmake: -D${var}= is missing")
  endif()
endforeach()
get_filename_component(name ${FUZZER} NAME)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/found)
execute_process(
  COMMAND ${FUZZER} -max_total_time=${SECONDS} -print_final_stats=1 -artifact_prefix=${WORK}/ ${WORK}/found ${CORPUS}
  WORKING_DIRECTORY ${WORK}
  RESULT_VARIABLE status
  OUTPUT_FILE ${WORK}/log.txt
  ERROR_FILE ${WORK}/log.txt)
if(NOT status EQUAL 0)
  # The log's end holds the fault and the input it was found with.
  file(READ ${WORK}/log.txt log)
  string(LENGTH "${log}" length)
  if(length GREATER 6000)
    math(EXPR start "${length} - 6000")
    string(SUBSTRING "${log}" ${start} -1 log)
  endif()
  message(FATAL_ERROR "${name} failed (status ${status}); the end of ${WORK}/log.txt:\n${log}")
endif()
# Read by pattern: other lines of the log hold brackets that CMake's lists
# would take apart.
file(STRINGS ${WORK}/log.txt summary REGEX "^(stat::|Done )")
list(JOIN summary "\n  " summary)
message(STATUS "${name}: ${SECONDS} s without a failure\n  ${summary}")
