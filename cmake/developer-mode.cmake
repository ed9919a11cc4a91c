# Developer extras: compiler warnings and the tests. A plain build of the
# program needs none of this.

include("${CMAKE_CURRENT_LIST_DIR}/warnings.cmake")
square_demo_add_warnings(square_demo)

include(CTest)
if(BUILD_TESTING)
  add_subdirectory(tests)
endif()
