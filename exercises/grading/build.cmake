# Builds an exercise's test program, for the test <exercise>.build, and keeps what the build
# printed in LOG where it failed (and empties LOG where it did not), for <exercise>.compiler,
# which shows its first error again at the foot of the screen.
#
#   cmake -D BUILD_DIR=<tree> -D CONFIG=<config> -D TARGET=<program> -D LOG=<file>
#         -P build.cmake

execute_process(COMMAND "${CMAKE_COMMAND}" --build "${BUILD_DIR}" --config "${CONFIG}" --target
                        "${TARGET}" RESULT_VARIABLE status OUTPUT_VARIABLE said ERROR_VARIABLE said
                ECHO_OUTPUT_VARIABLE ECHO_ERROR_VARIABLE)
if(status EQUAL 0)
  file(WRITE "${LOG}" "")
else()
  file(WRITE "${LOG}" "${said}")
  message(FATAL_ERROR "The exercise does not build: its first error is shown again at the end.")
endif()
