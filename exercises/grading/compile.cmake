# The compiler launcher of the learner's file compiled on its own (CMake's CXX_COMPILER_LAUNCHER,
# which Makefile and Ninja generators use): runs the compile as the build would, and keeps what
# the compiler said in LOG, for the test <exercise>.compiler, which shows it on every try. CTest
# shows a build's output only when the build fails, and a build that has nothing to do prints
# nothing: the file keeps the last compile's words until the next.
#
#   cmake -D LOG=<file> -P compile.cmake -- <compiler> <arguments>...

set(command "")
set(after_dashes OFF)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(index RANGE 1 ${last})
  if(after_dashes)
    list(APPEND command "${CMAKE_ARGV${index}}")
  elseif(CMAKE_ARGV${index} STREQUAL "--")
    set(after_dashes ON)
  endif()
endforeach()

execute_process(COMMAND ${command} RESULT_VARIABLE status OUTPUT_VARIABLE said ERROR_VARIABLE said
                ECHO_OUTPUT_VARIABLE ECHO_ERROR_VARIABLE)
file(WRITE "${LOG}" "${said}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "The compiler refused the file (above).")
endif()
