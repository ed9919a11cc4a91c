# GoogleTest for the tests: the installed one, or one built here from its sources.
#
# An installed libgtest is built for the host and its standard library: a build for Windows
# (MinGW-w64) or against LLVM's libc++ cannot link it, so those builds compile GoogleTest
# themselves, from the sources that Debian's googletest package puts in /usr/src/googletest.
# Nothing is downloaded.

option(SQUARE_DEMO_GTEST_FROM_SOURCE "Build GoogleTest from SQUARE_DEMO_GTEST_SOURCE_DIR" OFF)
set(SQUARE_DEMO_GTEST_SOURCE_DIR
    "/usr/src/googletest"
    CACHE PATH "GoogleTest's source tree, built when SQUARE_DEMO_GTEST_FROM_SOURCE is ON")

if(NOT SQUARE_DEMO_GTEST_FROM_SOURCE)
  find_package(GTest)
  if(NOT GTest_FOUND)
    message(
      FATAL_ERROR
        "The tests need GoogleTest, which was not found. "
        "On Debian: sudo apt-get install libgtest-dev; "
        "or build it from its sources with -D SQUARE_DEMO_GTEST_FROM_SOURCE=ON. "
        "To build only the program, configure without SQUARE_DEMO_DEVELOPER_MODE "
        "(or with -D BUILD_TESTING=OFF).")
  endif()
  return()
endif()

if(NOT EXISTS "${SQUARE_DEMO_GTEST_SOURCE_DIR}/googletest/CMakeLists.txt")
  message(
    FATAL_ERROR
      "SQUARE_DEMO_GTEST_FROM_SOURCE is ON, but there are no GoogleTest sources in "
      "${SQUARE_DEMO_GTEST_SOURCE_DIR}. On Debian: sudo apt-get install googletest; "
      "elsewhere set SQUARE_DEMO_GTEST_SOURCE_DIR to a GoogleTest source tree.")
endif()

# GoogleTest alone, without GoogleMock, and nothing of it installed with the program.
set(BUILD_GMOCK OFF)
set(INSTALL_GTEST OFF)
add_subdirectory("${SQUARE_DEMO_GTEST_SOURCE_DIR}" "${PROJECT_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)
# Its warnings are GoogleTest's to mend; they must not fail a build of this project.
set_target_properties(gtest gtest_main PROPERTIES COMPILE_WARNING_AS_ERROR OFF)
if(NOT TARGET GTest::gtest_main) # GoogleTest before 1.11 names only gtest_main
  add_library(GTest::gtest_main ALIAS gtest_main)
endif()
