# Try it's loop, once the program and the lesson's tests have built (the target try_it_run): the
# tests first, then the program, so that what the program printed stands last on the screen,
# right under the verdict. The tests stop at their first failure, and only that failure is shown:
# the learner needs one message, and it must still be on the screen when the loop ends. Writes
# "passed" or "failed" to VERDICT, which the target try_it then compares with "passed": a failed
# run fails the build there, in one short line, not in a CMake error block that wraps on a
# small screen.
#
#   cmake -D TESTS=<lesson_test> -D PROGRAM=<square_demo> -D VERDICT=<file>
#         [-D EMULATOR=<runner>] -P try_it.cmake

# The tests passed only once GoogleTest has said so (gtest_said_passed.cmake).
include("${CMAKE_CURRENT_LIST_DIR}/gtest_said_passed.cmake")
execute_process(COMMAND ${EMULATOR} "${TESTS}" --gtest_brief=1 --gtest_fail_fast
                RESULT_VARIABLE tests OUTPUT_VARIABLE said ERROR_VARIABLE said)
if(tests EQUAL 0 AND said MATCHES "${gtest_said_passed}")
  set(verdict passed)
  message("The lesson's tests passed. The program prints:")
else()
  set(verdict failed)
  # The first failure runs from GoogleTest's "Failure" line to its "[  FAILED  ]" line; what
  # follows is the tests that the first failure skipped. Output of any other shape (a test that
  # crashed, say) is shown whole.
  if("\n${said}" MATCHES "\n([^\n]*: Failure\n.*\n\\[  FAILED  \\] [^\n]*)")
    set(said "${CMAKE_MATCH_1}")
  endif()
  string(STRIP "${said}" said)
  message("${said}\nA lesson's test failed (above). The program prints:")
endif()
execute_process(COMMAND ${EMULATOR} "${PROGRAM}" RESULT_VARIABLE program)
if(NOT program EQUAL 0)
  set(verdict failed)
  message("The program ended with status ${program}.")
endif()
file(WRITE "${VERDICT}" "${verdict}\n")
