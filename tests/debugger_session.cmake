# Runs the README's debugger session on PROGRAM in GDB, in batch mode, and fails unless gdb
# shows what the README says it shows: stopped in squareByRef, &numberRef is the address of
# main's z; stopped in squareByVal, &number is not the address of main's x.
#
#   cmake -D GDB=/usr/bin/gdb -D PROGRAM=build/dev/square_demo -P tests/debugger_session.cmake

cmake_minimum_required(VERSION 3.22...3.25)

# The session as the README types it, names included: renaming a function or a variable in the
# source alone fails this test.
set(session
    "break squareByVal"
    "break squareByRef"
    "run"
    "print &number"
    "up"
    "print &x"
    "continue"
    "print &numberRef"
    "up"
    "print &z"
    "continue")

# -batch: no prompts, no questions, gdb ends after the last command; -nx: nobody's .gdbinit.
set(gdb_arguments -batch -nx)
foreach(command IN LISTS session)
  list(APPEND gdb_arguments -ex "${command}")
endforeach()

# gdb's messages in English, as read below.
set(ENV{LC_ALL} C)
# LeakSanitizer refuses to work under a debugger and ends an asan build with status 1 instead;
# finding leaks is the other tests' job.
set(ENV{ASAN_OPTIONS} "$ENV{ASAN_OPTIONS}:detect_leaks=0")

execute_process(
  COMMAND "${GDB}" ${gdb_arguments} "${PROGRAM}"
  INPUT_FILE /dev/null
  OUTPUT_VARIABLE output
  ERROR_VARIABLE errors
  RESULT_VARIABLE result
  TIMEOUT 20)
if(NOT result MATCHES "^[0-9]+$") # it did not start, or did not end in time
  message("What gdb printed:\n${output}${errors}")
  message(FATAL_ERROR "gdb (${GDB}) did not run the debugger session to its end: ${result}")
endif()

if("${output}${errors}" MATCHES "ptrace: Operation not permitted")
  message(FATAL_ERROR "gdb may not trace a program here (ptrace: Operation not permitted). "
                      "In a container, allow it (with Docker: --cap-add=SYS_PTRACE).")
endif()

# The lines that matter, in the order gdb printed them: where it stopped, that `up` reached
# main, what `print` showed, how the program ended.
set(stop "\nBreakpoint [0-9]+, ([A-Za-z0-9_]+) \\(") # Breakpoint 1, squareByVal (number=2) at
set(up "\n#1 [^\n]* main \\(") # #1  0x000055555555521e in main () at
set(address "\n\\$[0-9]+ = \\([^)\n]*\\) (0x[0-9a-f]+)") # $1 = (int32_t *) 0x7fffffffe50c
set(end "\n\\[Inferior 1 \\(process [0-9]+\\) ([^]\n]*)") # [Inferior 1 (process 7) exited normally]
string(REGEX MATCHALL "${stop}|${up}|${address}|${end}" lines "\n${output}")

# address_squareByVal is the first address printed while stopped in squareByVal,
# address_squareByVal_main the first printed in main after `up` from there; so for squareByRef.
set(frame "")
set(stopped_in "")
set(ending "")
foreach(line IN LISTS lines)
  if(line MATCHES "^${stop}")
    set(frame "${CMAKE_MATCH_1}")
    list(APPEND stopped_in "${frame}")
  elseif(line MATCHES "^${up}")
    string(APPEND frame "_main")
  elseif(line MATCHES "^${address}")
    if(frame AND NOT DEFINED address_${frame})
      set(address_${frame} "${CMAKE_MATCH_1}")
    endif()
  elseif(line MATCHES "^${end}")
    set(ending "${CMAKE_MATCH_1}")
  endif()
endforeach()

set(problems "")

# Each stop must show both addresses: without them there is nothing to compare.
foreach(call IN ITEMS "squareByVal number x" "squareByRef numberRef z")
  separate_arguments(call)
  list(GET call 0 function)
  list(GET call 1 parameter)
  list(GET call 2 variable)
  if(NOT function IN_LIST stopped_in)
    string(APPEND problems "\n- gdb never stopped in ${function}: `break ${function}` and `run` "
           "should stop it there. Is the function still called ${function}, and was the "
           "program built with debug information (the dev preset)?")
    continue()
  endif()
  if(NOT DEFINED address_${function})
    string(APPEND problems "\n- Stopped in ${function}, `print &${parameter}` showed no address: "
           "gdb found no ${parameter} there. If you renamed ${function}'s parameter, rename it "
           "in the README's debugger session and in tests/debugger_session.cmake too.")
  endif()
  if(NOT DEFINED address_${function}_main)
    string(APPEND problems "\n- After `up` from ${function}, `print &${variable}` showed no "
           "address in main: either `up` did not reach main, which calls ${function}, or gdb "
           "found no ${variable} there. If you renamed main's ${variable}, rename it in the "
           "README's debugger session and in tests/debugger_session.cmake too.")
  endif()
endforeach()

# What the session is there to show.
if(DEFINED address_squareByVal AND DEFINED address_squareByVal_main)
  if(address_squareByVal STREQUAL address_squareByVal_main)
    string(APPEND problems "\n- &number in squareByVal and &x in main are the same address, "
           "${address_squareByVal}: number is not a copy of x with an address of its own but x "
           "itself. Has squareByVal's parameter become a reference (std::int32_t &number)?")
  endif()
endif()
if(DEFINED address_squareByRef AND DEFINED address_squareByRef_main)
  if(NOT address_squareByRef STREQUAL address_squareByRef_main)
    string(APPEND problems "\n- &numberRef in squareByRef is ${address_squareByRef}, but &z in "
           "main is ${address_squareByRef_main}: numberRef is not another name for z but a "
           "variable of its own, holding a copy of z. Has the & gone from squareByRef's "
           "parameter (std::int32_t &numberRef)?")
  endif()
endif()

if(ending STREQUAL "")
  string(APPEND problems "\n- gdb never said that square_demo exited: the program did not run to "
         "its end under gdb.")
elseif(NOT ending STREQUAL "exited normally")
  string(APPEND problems "\n- square_demo did not run to its end normally under gdb: it "
         "${ending}.")
endif()
if(NOT result EQUAL 0)
  string(APPEND problems "\n- gdb ended with status ${result}, not 0: the session's last command "
         "failed.")
endif()

if(problems)
  message("What gdb printed:\n${output}")
  if(errors)
    message("Its errors and warnings:\n${errors}")
  endif()
  message(FATAL_ERROR "The README's debugger session does not show what the README says:"
                      "${problems}")
endif()
message(
  STATUS
    "&numberRef (${address_squareByRef}) is &z (${address_squareByRef_main}); "
    "&number (${address_squareByVal}) is not &x (${address_squareByVal_main}).")
