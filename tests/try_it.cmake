# Try it's loop, once the program and the lesson's tests have built (the target try_it): the
# tests first, then the program, so that what the program printed stands last on the screen,
# right under the verdict of the last test that failed. Fails if either failed.
#
#   cmake -D TESTS=<lesson_test> -D PROGRAM=<square_demo> [-D EMULATOR=<runner>] -P try_it.cmake

# The tests passed only once GoogleTest has said so: a main that ends the process ends the tests
# before their checks, with a status that may well be 0.
execute_process(COMMAND ${EMULATOR} "${TESTS}" --gtest_brief=1 RESULT_VARIABLE tests
                OUTPUT_VARIABLE said ECHO_OUTPUT_VARIABLE)
execute_process(COMMAND ${EMULATOR} "${PROGRAM}" RESULT_VARIABLE program)
if(NOT tests EQUAL 0 OR NOT said MATCHES "\\[  PASSED  \\] [0-9]+ tests?\\.")
  message(FATAL_ERROR "The lesson's tests failed (above the program's output).")
elseif(NOT program EQUAL 0)
  message(FATAL_ERROR "The program ended with status ${program}.")
endif()
