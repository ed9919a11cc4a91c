# Installs the build into PREFIX and checks that PREFIX/bin/square_demo
# prints the expected transcript.

file(REMOVE_RECURSE "${PREFIX}")

execute_process(
  COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}" --config "${CONFIG}"
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

set(program "${PREFIX}/bin/square_demo")
if(NOT EXISTS "${program}")
  message(FATAL_ERROR "cmake --install did not put square_demo in ${PREFIX}/bin")
endif()

execute_process(
  COMMAND "${program}"
  OUTPUT_FILE "${PREFIX}/transcript.txt"
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the installed square_demo ended with ${result}, not 0")
endif()

execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${PREFIX}/transcript.txt"
                        "${TRANSCRIPT}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the installed square_demo printed another transcript than ${TRANSCRIPT}")
endif()
