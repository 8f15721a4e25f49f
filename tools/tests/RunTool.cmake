# Runs extdata (or two runs of it, the first piped into the second) and checks the exit status
# and the outputs against files kept in the tree.
#
#   -DTOOL=<extdata>  -DWORKDIR=<dir the paths are relative to>
#   -DARGS=a|b|c                 arguments, separated by |
#   -DPIPE_ARGS=a|b              arguments of a second run that reads the first one's stdout
#   -DSTDIN=<file>               stdin of the (first) run
#   -DEXPECT_RC=<n>              exit status of the last run (every earlier run must exit 0)
#   -DEXPECT_STDOUT=<file>       stdout must equal the file, byte for byte
#   -DEXPECT_STDOUT_DATA_OF=<envelope file>  stdout must equal the envelope's data string
#   -DEXPECT_STDOUT_MATCH=<regex>  stdout must match
#   -DEXPECT_STDERR=<file>       stderr must equal the file; without any EXPECT_STDERR* option
#                                stderr must be empty
#   -DEXPECT_STDERR_TEXT=<text>  stderr must be this one line (a line feed is added)
#   -DEXPECT_STDERR_MATCH=<regex>  stderr must match

foreach(required TOOL WORKDIR ARGS EXPECT_RC)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "RunTool.cmake: ${required} is not set")
  endif()
endforeach()

string(REPLACE "|" ";" args "${ARGS}")
set(commands COMMAND ${TOOL} ${args})
if(DEFINED PIPE_ARGS)
  string(REPLACE "|" ";" pipeArgs "${PIPE_ARGS}")
  list(APPEND commands COMMAND ${TOOL} ${pipeArgs})
endif()
set(input)
if(DEFINED STDIN)
  set(input INPUT_FILE ${STDIN})
endif()

execute_process(${commands}
  WORKING_DIRECTORY ${WORKDIR}
  ${input}
  RESULTS_VARIABLE results
  OUTPUT_VARIABLE stdout
  ERROR_VARIABLE stderr)

set(failures)
list(LENGTH results runs)
math(EXPR last "${runs} - 1")
list(GET results ${last} rc)
if(NOT rc STREQUAL EXPECT_RC)
  list(APPEND failures "exit status ${rc}, expected ${EXPECT_RC}")
endif()
if(last GREATER 0)
  list(GET results 0 firstRc)
  if(NOT firstRc STREQUAL "0")
    list(APPEND failures "the first run exited with ${firstRc}")
  endif()
endif()

if(DEFINED EXPECT_STDOUT)
  file(READ ${WORKDIR}/${EXPECT_STDOUT} expected)
  if(NOT stdout STREQUAL expected)
    list(APPEND failures "stdout differs from ${EXPECT_STDOUT}")
  endif()
endif()
if(DEFINED EXPECT_STDOUT_DATA_OF)
  file(READ ${WORKDIR}/${EXPECT_STDOUT_DATA_OF} envelope)
  string(JSON expected GET "${envelope}" data)
  if(NOT stdout STREQUAL expected)
    list(APPEND failures "stdout differs from the data string of ${EXPECT_STDOUT_DATA_OF}")
  endif()
endif()

if(DEFINED EXPECT_STDOUT_MATCH AND NOT stdout MATCHES "${EXPECT_STDOUT_MATCH}")
  list(APPEND failures "stdout does not match ${EXPECT_STDOUT_MATCH}")
endif()

if(DEFINED EXPECT_STDERR)
  file(READ ${WORKDIR}/${EXPECT_STDERR} expected)
  if(NOT stderr STREQUAL expected)
    list(APPEND failures "stderr differs from ${EXPECT_STDERR}")
  endif()
elseif(DEFINED EXPECT_STDERR_TEXT)
  if(NOT stderr STREQUAL "${EXPECT_STDERR_TEXT}\n")
    list(APPEND failures "stderr is not the line: ${EXPECT_STDERR_TEXT}")
  endif()
elseif(DEFINED EXPECT_STDERR_MATCH)
  if(NOT stderr MATCHES "${EXPECT_STDERR_MATCH}")
    list(APPEND failures "stderr does not match ${EXPECT_STDERR_MATCH}")
  endif()
elseif(NOT stderr STREQUAL "")
  list(APPEND failures "stderr is not empty")
endif()

if(failures)
  string(REPLACE ";" "\n  " failureText "${failures}")
  message(FATAL_ERROR "extdata ${ARGS}:\n  ${failureText}\n--- stdout:\n${stdout}--- stderr:\n${stderr}")
endif()
