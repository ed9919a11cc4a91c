# Developer extras: compiler warnings and the tests. A plain build of the
# program needs none of this.

if(MSVC)
  set(square_demo_warnings /W4 /permissive-)
else()
  set(square_demo_warnings
      -Wall
      -Wextra
      -Wpedantic
      -Wconversion
      -Wsign-conversion
      -Wshadow
      -Wold-style-cast)
endif()

# Each of the project's own targets calls this; GoogleTest's headers come in
# as system headers and stay quiet.
function(square_demo_add_warnings target)
  target_compile_options(${target} PRIVATE ${square_demo_warnings})
endfunction()

square_demo_add_warnings(square_demo)

include(CTest)
if(BUILD_TESTING)
  add_subdirectory(tests)
endif()
