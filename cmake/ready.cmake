# Gets a machine ready for the lesson, once, before the class: configures and builds the dev tree
# that LESSON.md's Try it and debugger use, runs its tests, and ends with one line: "ready", or
# what is missing and how to get it (then with status 1).
#
#   cmake -P cmake/ready.cmake
#
# A CMake script, since CMake is the one tool that the lesson needs everywhere: it runs alike in
# a Linux shell, in PowerShell and cmd, on macOS and in the dev container, with no shell or
# Python of its own. (A workflow preset would run the same steps, but could not say what is
# missing.)
cmake_minimum_required(VERSION 3.22)

get_filename_component(source "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
string(CONCAT undo "if you changed src/square_demo.cpp, undo it (git checkout "
       "src/square_demo.cpp) and run this again")

# The last line, when something is missing (its parts joined: no semicolons in them); the error
# before it gives the status 1.
function(not_ready)
  string(CONCAT why ${ARGV})
  message(SEND_ERROR "The lesson is not ready: the last line says why.")
  message("Not ready: ${why}")
endfunction()

# A step, shown as it runs: its status and what it printed.
function(step result output)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY "${source}" RESULT_VARIABLE status
                  OUTPUT_VARIABLE printed ERROR_VARIABLE printed ECHO_OUTPUT_VARIABLE
                  ECHO_ERROR_VARIABLE)
  set(${result} "${status}" PARENT_SCOPE)
  set(${output} "${printed}" PARENT_SCOPE)
endfunction()

# The tests, shown only when one fails: their names would tell a learner, before the lesson,
# what some experiments will show.
function(quiet_tests result)
  execute_process(COMMAND "${CMAKE_CTEST_COMMAND}" --preset dev --output-on-failure
                  WORKING_DIRECTORY "${source}" RESULT_VARIABLE status OUTPUT_VARIABLE printed
                  ERROR_VARIABLE printed)
  if(NOT status EQUAL 0)
    message("${printed}")
  elseif(printed MATCHES "[0-9]+% tests passed[^\n]*")
    message("${CMAKE_MATCH_0}")
  endif()
  set(${result} "${status}" PARENT_SCOPE)
endfunction()

function(ready)
  step(status printed "${CMAKE_COMMAND}" --preset dev)
  if(NOT status EQUAL 0)
    # What the configure says when a tool is missing, in CMake's words or the project's.
    if(printed MATCHES "GoogleTest could not be fetched|The tests need GoogleTest")
      not_ready("no GoogleTest, and none could be fetched. On Debian or Ubuntu: sudo apt-get "
                "install libgtest-dev. On macOS: brew install googletest. Elsewhere, run this "
                "again with internet access, which fetches it.")
    elseif(printed MATCHES "CMAKE_CXX_COMPILER|No CMAKE_CXX_COMPILER|C[+][+] compiler")
      not_ready("no C++ compiler. On Debian or Ubuntu: sudo apt-get install g++ make. On "
                "macOS: xcode-select --install. On Windows: Visual Studio's \"Desktop "
                "development with C++\".")
    elseif(printed MATCHES "unable to find a build program|CMAKE_MAKE_PROGRAM")
      not_ready("no build tool. On Debian or Ubuntu: sudo apt-get install make. On macOS: "
                "xcode-select --install.")
    elseif(printed MATCHES "[Pp]reset")
      not_ready("this CMake (${CMAKE_VERSION}) cannot read the presets: install CMake 3.22 or "
                "newer (on Debian or Ubuntu: sudo apt-get install cmake).")
    else()
      not_ready("the configure failed (above).")
    endif()
    return()
  endif()
  step(status printed "${CMAKE_COMMAND}" --build --preset dev)
  if(NOT status EQUAL 0)
    not_ready("the build failed (above): ${undo}.")
    return()
  endif()
  quiet_tests(status)
  if(NOT status EQUAL 0)
    not_ready("a test failed (above): ${undo}.")
    return()
  endif()
  # The debugger that LESSON.md types, from the shell: on PATH. Visual Studio brings its own.
  if(NOT CMAKE_HOST_WIN32)
    if(CMAKE_HOST_APPLE)
      set(debugger lldb)
      set(get "xcode-select --install")
    else()
      set(debugger gdb)
      set(get "on Debian or Ubuntu, sudo apt-get install gdb")
    endif()
    find_program(found NAMES ${debugger} NO_CACHE)
    if(NOT found)
      not_ready("no ${debugger}, for the lesson's debugger: ${get}.")
      return()
    endif()
  endif()
  message("Ready: the lesson builds, its tests pass; Try it with cmake --build --preset try-it.")
endfunction()

ready()
