# Runs extdata with ARGS (separated by |) and reads its stdout back with report_shape:
#   -DTOOL=<extdata> -DCHECKER=<report_shape> -DWORKDIR=<dir> -DARGS=a|b -DFORMAT=json|jsonl|csv
#   -DROWS=<n> -DFAILURES=<n> -DEXPECT_RC=<n> -DOUTPUT=<file>
string(REPLACE "|" ";" args "${ARGS}")
execute_process(COMMAND ${TOOL} ${args} WORKING_DIRECTORY ${WORKDIR}
  RESULT_VARIABLE rc OUTPUT_FILE ${OUTPUT} ERROR_VARIABLE stderr)
if(NOT rc STREQUAL EXPECT_RC)
  message(FATAL_ERROR "exit status ${rc}, expected ${EXPECT_RC}; stderr: ${stderr}")
endif()
execute_process(COMMAND ${CHECKER} ${FORMAT} ${OUTPUT} ${ROWS} ${FAILURES} RESULT_VARIABLE shape)
if(NOT shape STREQUAL "0")
  message(FATAL_ERROR "the ${FORMAT} report does not read back as expected")
endif()
