# What the compiler said of the learner's file, for the test <exercise>.compiler, which runs
# after the exercise's other tests so that it stands at the foot of the screen: where the build
# failed, its first error, from the file's own compile where it failed there (so that it names
# the learner's file), or else from the build; where it built, every warning of the file's
# compile (MSVC's cl names the file it compiles, which is no warning). Anything it shows says
# "error" or "warning", on which CTest fails the test (its
# FAIL_REGULAR_EXPRESSION): an exit status would bring CMake's own error block, and push the
# error up the screen. Paths are shown from the repository's root.
#
#   cmake -D SOURCE_DIR=<repository> -D LOGS=<path without .build.txt, .compiler.txt>
#         [-D BEFORE_THE_SCORES=ON] -P compiler.cmake
#
# With BEFORE_THE_SCORES, for the test <exercise>.compiler, which runs before the scores, a build
# that failed is only named: the last score shows its first error (grading/judge.py).

# The repository's folder, as the compilers print it on this system.
file(TO_NATIVE_PATH "${SOURCE_DIR}/" native)
foreach(log build compiler)
  set(${log} "")
  if(EXISTS "${LOGS}.${log}.txt")
    file(READ "${LOGS}.${log}.txt" ${log})
  endif()
  string(REPLACE "${SOURCE_DIR}/" "" ${log} "${${log}}")
  string(REPLACE "${native}" "" ${log} "${${log}}")
endforeach()

# The first line that reports an error (GCC's and Clang's "error:", MSVC's "error C2143:",
# a linker's "undefined reference"), and the lines under it that show the code, to a few; then
# the notes right after it that point into the same file, to two, each with its code: GCC's and
# Clang's "note: to match this '{'" says where a brace left open was opened.
function(first_error text variable)
  string(REPLACE ";" "\\;" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(shown "")
  set(file "")
  set(notes 0)
  set(context 0)
  foreach(line IN LISTS lines)
    if(shown STREQUAL "")
      if(line MATCHES "(error|Error)( [A-Z]+[0-9]+)?:|undefined reference")
        set(shown "${line}")
        if(line MATCHES "^(.+):[0-9]+:[0-9]+: (fatal )?error:")
          set(file "${CMAKE_MATCH_1}")
        endif()
      endif()
    elseif(line MATCHES "^ ")
      if(context LESS 3)
        string(APPEND shown "\n${line}")
        math(EXPR context "${context} + 1")
      endif()
    else()
      set(at -1)
      if(NOT file STREQUAL "" AND notes LESS 2 AND line MATCHES ": note:")
        string(FIND "${line}" "${file}:" at)
      endif()
      if(NOT at EQUAL 0)
        break()
      endif()
      string(APPEND shown "\n${line}")
      math(EXPR notes "${notes} + 1")
      set(context 0)
    endif()
  endforeach()
  set(${variable} "${shown}" PARENT_SCOPE)
endfunction()

if(NOT build STREQUAL "" AND BEFORE_THE_SCORES)
  message("The build failed: its first error, to mend first, is shown at the end.")
elseif(NOT build STREQUAL "")
  first_error("${compiler}" shown)
  if(shown STREQUAL "")
    first_error("${build}" shown)
  endif()
  if(shown STREQUAL "")
    message("The build failed, and no line of it says error: read it above, under .build.")
  else()
    message("The build's first error, to mend first (all it said is above, under .build):\n"
            "${shown}")
  endif()
elseif(compiler MATCHES "warning")
  message("${compiler}The compiler's warnings on the file, above, cost no score, but a warning "
          "often points at a fault.")
endif()
