# The compilers' warnings for the project's own code, the program's and its tests' and the
# exercises' alike, written once: cmake/developer-mode.cmake and exercises/CMakeLists.txt use
# them, and the learners' repository has this file too. Warnings, not errors: the strict
# presets make them errors (CMAKE_COMPILE_WARNING_AS_ERROR) where that is wanted.

# Each of the project's own targets calls this; GoogleTest's headers come in as system headers
# and stay quiet.
function(square_demo_add_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4 /permissive-)
  else()
    target_compile_options(
      ${target}
      PRIVATE -Wall
              -Wextra
              -Wpedantic
              -Wconversion
              -Wsign-conversion
              -Wshadow
              -Wold-style-cast)
  endif()
endfunction()
