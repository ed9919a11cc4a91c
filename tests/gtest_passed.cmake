# Runs a GoogleTest program for CTest, through the emulator if there is one, and passes only if
# the program ended with status 0 and GoogleTest said that its tests passed: a main that ends
# the process (std::exit, std::_Exit, abort) ends the tests before their checks, maybe with
# status 0, and a sanitizer's report after them ends it with another status. Listing the tests
# (--gtest_list_tests) passes through as it is.
#
#   cmake -P gtest_passed.cmake -- [EMULATOR ...] PROGRAM [ARGUMENTS ...]

include("${CMAKE_CURRENT_LIST_DIR}/gtest_said_passed.cmake")

set(command "")
set(listing OFF)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(index RANGE 4 ${last}) # cmake -P gtest_passed.cmake --
  list(APPEND command "${CMAKE_ARGV${index}}")
  if(CMAKE_ARGV${index} STREQUAL "--gtest_list_tests")
    set(listing ON)
  endif()
endforeach()

if(listing)
  execute_process(COMMAND ${command} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "listing the tests ended with ${status}")
  endif()
  return()
endif()

execute_process(COMMAND ${command} RESULT_VARIABLE status OUTPUT_VARIABLE said
                ERROR_VARIABLE said ECHO_OUTPUT_VARIABLE ECHO_ERROR_VARIABLE)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the tests ended with ${status}, not 0")
elseif(NOT said MATCHES "${gtest_said_passed}")
  message(FATAL_ERROR "the tests ended before GoogleTest said that they passed: main must "
                      "return, not end the process (std::exit, std::_Exit, abort)")
endif()
