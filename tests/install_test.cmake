# Installs the build into PREFIX and checks that PREFIX/PROGRAM, run through EMULATOR if one is
# given, prints the expected transcript with LINE_END (LF or CRLF) at the end of each line. With
# RUN_ROW, a command of program_settings.py, the program runs as that row instead.

file(REMOVE_RECURSE "${PREFIX}")

execute_process(
  COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}" --config "${CONFIG}"
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

set(program "${PREFIX}/${PROGRAM}")
if(NOT EXISTS "${program}")
  message(FATAL_ERROR "cmake --install did not put ${PROGRAM} in ${PREFIX}")
endif()

if(RUN_ROW)
  execute_process(COMMAND ${RUN_ROW} -- ${EMULATOR} "${program}" RESULT_VARIABLE result
                  OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "the installed ${PROGRAM}, run as the plain row of the settings:\n"
                        "${output}")
  endif()
  return()
endif()

execute_process(
  COMMAND ${EMULATOR} "${program}"
  OUTPUT_FILE "${PREFIX}/transcript.txt"
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the installed ${PROGRAM} ended with ${result}, not 0")
endif()

set(expected "${TRANSCRIPT}")
if(LINE_END STREQUAL "CRLF")
  file(READ "${TRANSCRIPT}" text)
  string(REPLACE "\n" "\r\n" text "${text}")
  set(expected "${PREFIX}/expected-transcript.txt")
  file(WRITE "${expected}" "${text}")
endif()

execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${PREFIX}/transcript.txt"
                        "${expected}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the installed ${PROGRAM} printed another transcript than ${expected}")
endif()
