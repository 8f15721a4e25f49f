# Runs extdata extract on an input it must refuse and checks that the folder was not made.
#   -DTOOL=<extdata> -DWORKDIR=<dir> -DINPUT=<file> -DDIR=<folder that must not exist afterwards>
file(REMOVE_RECURSE "${DIR}")
execute_process(COMMAND ${TOOL} extract ${INPUT} ${DIR} WORKING_DIRECTORY ${WORKDIR}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 1)
  message(FATAL_ERROR "exit status ${rc}, expected 1")
endif()
if(EXISTS "${DIR}")
  message(FATAL_ERROR "extract left ${DIR} behind")
endif()
