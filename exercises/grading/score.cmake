# One score of an exercise, for CTest: runs the exercise's test program on one suite of its tests
# (Results: what the function does; Kinds: how it receives its parameters) and passes only when
# GoogleTest's own report says that every one of them ran and passed. The program's status alone
# is not enough: code in the learner's file could end the program with status 0 before a test
# has run (std::exit or std::_Exit in the constructor of a static object, say). Nor is a report
# alone: the same code could write one, saying that every test passed, before it ends the
# program. Each run gives the program a token, drawn afresh, which it records in GoogleTest's
# report; a report written in advance lacks it. That stops a forgery made without reading this
# file, not one that reads the token from the program's command line too: no check made from
# the program's own output can, since the learner's code runs inside that program.
#
#   cmake -D PROGRAM=<test program> -D SUITE=<Results|Kinds> -D REPORT=<report.json>
#         -P score.cmake
#
# A score that is not earned ends with a line "Not earned: ...", on which CTest fails the test
# (its FAIL_REGULAR_EXPRESSION): an exit status would bring CMake's own error block, taller than
# the line. A score that is earned prints nothing of its own.

macro(not_earned)
  string(CONCAT why ${ARGN})
  message("Not earned: ${why}")
  return()
endmacro()

file(REMOVE "${REPORT}")
string(RANDOM LENGTH 32 token)
execute_process(COMMAND "${PROGRAM}" "--gtest_filter=${SUITE}.*" "--gtest_output=json:${REPORT}"
                        "--report_token=${token}"
                RESULT_VARIABLE status OUTPUT_VARIABLE said ERROR_VARIABLE said
                ECHO_OUTPUT_VARIABLE ECHO_ERROR_VARIABLE)

# A number is the program's exit status; anything else is how it stopped ("Segmentation fault").
if(status MATCHES "^[0-9]+$")
  set(ended "ended with status ${status}")
else()
  set(ended "stopped (${status})")
endif()

if(NOT EXISTS "${REPORT}")
  if(status STREQUAL "0")
    not_earned("the program ended with status 0 before GoogleTest's report, so not every "
            "test ran. Something in the exercise's file ended it (std::exit or std::_Exit, "
            "maybe before main): a function must return to its caller.")
  endif()
  not_earned("the program ${ended} before its tests had all run (above).")
endif()

file(READ "${REPORT}" report)
string(JSON tests ERROR_VARIABLE unreadable GET "${report}" tests)
if(unreadable)
  not_earned("GoogleTest's report ${REPORT} cannot be read: ${unreadable}")
endif()
string(JSON recorded ERROR_VARIABLE none GET "${report}" report_token)
if(NOT recorded STREQUAL token)
  not_earned("the report of this run lacks the token that the test program was given for it, "
             "so GoogleTest did not write it: something in the exercise's file did, in its "
             "place. A function must only do its task.")
endif()

# Every test of the suite ran to its end: not skipped, not disabled, and none failed.
set(ran 0)
set(failed 0)
string(JSON suites LENGTH "${report}" testsuites)
if(suites GREATER 0)
  math(EXPR last_suite "${suites} - 1")
  foreach(suite RANGE ${last_suite})
    string(JSON cases LENGTH "${report}" testsuites ${suite} testsuite)
    math(EXPR last_case "${cases} - 1")
    foreach(case RANGE ${last_case})
      string(JSON run GET "${report}" testsuites ${suite} testsuite ${case} status)
      string(JSON result GET "${report}" testsuites ${suite} testsuite ${case} result)
      string(JSON failures ERROR_VARIABLE none LENGTH "${report}" testsuites ${suite} testsuite
             ${case} failures)
      if(run STREQUAL "RUN" AND result STREQUAL "COMPLETED")
        math(EXPR ran "${ran} + 1")
      endif()
      if(NOT none)
        math(EXPR failed "${failed} + 1")
      endif()
    endforeach()
  endforeach()
endif()

# The test programs make each of the sanitizer's reports a failure, in these words; a runtime
# whose hook they cannot replace reports all the same, and is told here.
if(said MATCHES "runtime error: " AND NOT said MATCHES "Undefined behaviour, caught by")
  not_earned("Undefined behaviour, caught by the compiler's sanitizer (above): C++ does not say "
             "what a program does then.")
elseif(tests EQUAL 0)
  not_earned("no test of ${SUITE} ran.")
elseif(failed GREATER 0)
  not_earned("${failed} of ${tests} failed (above).")
elseif(NOT ran EQUAL tests)
  not_earned("of ${tests}, only ${ran} ran to their end.")
elseif(NOT status STREQUAL "0")
  not_earned("its tests passed, but then the program ${ended} (above).")
endif()
