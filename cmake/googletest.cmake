# GoogleTest for the tests: the installed one, or else release 1.12.1 (the one Debian 12 ships)
# fetched once, checked against the release archive's hash and built here.
#
# CMake's own switches choose otherwise:
#   -D CMAKE_DISABLE_FIND_PACKAGE_GTest=ON        never use an installed GoogleTest
#   -D FETCHCONTENT_SOURCE_DIR_GOOGLETEST=<dir>   build the sources in <dir> instead of fetching
#   -D FETCHCONTENT_FULLY_DISCONNECTED=ON         never download

include(FetchContent)

# Where GoogleTest comes from, as a build tree's cache says it: the switches above, the URL
# below, and where find_package found an installed one. A tree that configures others (the
# exercises' proof, the docs check) hands these on, so that those need no network either.
set(SQUARE_DEMO_GTEST_SETTINGS
    FETCHCONTENT_SOURCE_DIR_GOOGLETEST CMAKE_DISABLE_FIND_PACKAGE_GTest
    FETCHCONTENT_FULLY_DISCONNECTED SQUARE_DEMO_GTEST_URL GTest_DIR
    CACHE INTERNAL "The cache variables that say where GoogleTest comes from")

set(square_demo_gtest_url
    "https://github.com/google/googletest/archive/refs/tags/release-1.12.1.tar.gz")
# The default is the code's, not the cache's, so that an older build tree follows a new release.
# Older trees cached the release's own URL: that counts as no choice.
if(SQUARE_DEMO_GTEST_URL STREQUAL square_demo_gtest_url)
  unset(SQUARE_DEMO_GTEST_URL CACHE)
endif()
set(SQUARE_DEMO_GTEST_URL "" CACHE STRING
    "Where to fetch GoogleTest 1.12.1's release archive from, if none is installed (empty: GitHub)")
if(SQUARE_DEMO_GTEST_URL)
  set(square_demo_gtest_url "${SQUARE_DEMO_GTEST_URL}")
endif()
# The hash is part of the code, not of the cache: whatever the URL, only this archive is built.
set(square_demo_gtest_sha256 81964fe578e9bd7c94dfdb09c8e4d6e6759e19967e397dbea48d1c10e45d0df2)

# An installed GoogleTest comes first, unless CMAKE_DISABLE_FIND_PACKAGE_GTest is ON. From a
# minimum of CMake 3.24, FetchContent_Declare's FIND_PACKAGE_ARGS tries find_package itself and
# lets this call and the return below go; the warning on unused switches stays.
find_package(GTest)
if(GTest_FOUND)
  # Then the switches for a GoogleTest built here do nothing, which is said once, and plainly.
  set(square_demo_gtest_unused "")
  foreach(switch SQUARE_DEMO_GTEST_URL FETCHCONTENT_SOURCE_DIR_GOOGLETEST)
    if(${switch})
      list(APPEND square_demo_gtest_unused "${switch}")
    endif()
  endforeach()
  if(square_demo_gtest_unused)
    if(GTest_DIR)
      set(square_demo_gtest_found " (${GTest_DIR})")
    else()
      set(square_demo_gtest_found "")
    endif()
    list(JOIN square_demo_gtest_unused " and " square_demo_gtest_switches)
    list(JOIN square_demo_gtest_unused " -U " square_demo_gtest_unset)
    message(WARNING "${square_demo_gtest_switches} not used: an installed GoogleTest was found"
                    "${square_demo_gtest_found}, and it comes first. To build GoogleTest here "
                    "instead, configure with -D CMAKE_DISABLE_FIND_PACKAGE_GTest=ON; to use the "
                    "installed one without this warning, with -U ${square_demo_gtest_unset}.")
  endif()
  return()
endif()

# What to do when there is no GoogleTest to be had.
string(
  CONCAT square_demo_gtest_help
         "To get GoogleTest:\n"
         "  Debian, Ubuntu:  apt-get install libgtest-dev (as root, or with sudo)\n"
         "  macOS:           brew install googletest\n"
         "  Windows, or any: configure once with internet access, which fetches it\n"
         "  from sources:    -D FETCHCONTENT_SOURCE_DIR_GOOGLETEST=<GoogleTest 1.12.1's source tree>")
# Only the lesson's tests can be left out: the exercises, here or in the learners' repository
# (which has no such switch), are nothing without GoogleTest.
if(SQUARE_DEMO_DEVELOPER_MODE)
  string(APPEND square_demo_gtest_help
         "\nTo build only the program, configure without SQUARE_DEMO_DEVELOPER_MODE "
         "(or with -D BUILD_TESTING=OFF).")
endif()

if(FETCHCONTENT_SOURCE_DIR_GOOGLETEST)
  if(NOT EXISTS "${FETCHCONTENT_SOURCE_DIR_GOOGLETEST}/CMakeLists.txt")
    message(
      FATAL_ERROR
        "FETCHCONTENT_SOURCE_DIR_GOOGLETEST is ${FETCHCONTENT_SOURCE_DIR_GOOGLETEST}, which holds "
        "no GoogleTest sources. Point it at GoogleTest's source tree, or empty it "
        "(-D FETCHCONTENT_SOURCE_DIR_GOOGLETEST=) to fetch GoogleTest.")
  endif()
  message(STATUS "GoogleTest: built from ${FETCHCONTENT_SOURCE_DIR_GOOGLETEST}")
elseif(NOT FETCHCONTENT_FULLY_DISCONNECTED)
  # Fetched here, once, with file(DOWNLOAD), which fails at once where there is no network, so
  # that what to do about it is the last thing on the screen. FetchContent's own download retries
  # for over a minute, then buries any advice under its log. FetchContent then unpacks the copy,
  # and checks its hash, as it would have checked the download's.
  set(square_demo_gtest_archive "${FETCHCONTENT_BASE_DIR}/googletest-release-1.12.1.tar.gz")
  if(NOT EXISTS "${FETCHCONTENT_BASE_DIR}/googletest-src/CMakeLists.txt"
     AND NOT EXISTS "${square_demo_gtest_archive}")
    message(STATUS "GoogleTest: none installed; fetching release 1.12.1 from "
                   "${square_demo_gtest_url}")
    file(DOWNLOAD "${square_demo_gtest_url}" "${square_demo_gtest_archive}.part"
         INACTIVITY_TIMEOUT 20 STATUS square_demo_gtest_status)
    list(GET square_demo_gtest_status 0 square_demo_gtest_code)
    if(NOT square_demo_gtest_code EQUAL 0)
      file(REMOVE "${square_demo_gtest_archive}.part")
      list(GET square_demo_gtest_status 1 square_demo_gtest_why)
      message(FATAL_ERROR "GoogleTest could not be fetched from ${square_demo_gtest_url}: "
                          "${square_demo_gtest_why}.\n${square_demo_gtest_help}")
    endif()
    # Checked before it is kept, so that a bad copy is fetched again on the next configure.
    file(SHA256 "${square_demo_gtest_archive}.part" square_demo_gtest_actual)
    if(NOT square_demo_gtest_actual STREQUAL square_demo_gtest_sha256)
      file(REMOVE "${square_demo_gtest_archive}.part")
      message(FATAL_ERROR "What ${square_demo_gtest_url} gave is not GoogleTest 1.12.1's release "
                          "archive, and is not built:\n"
                          "  its SHA256 hash does not match expected value\n"
                          "  expected: ${square_demo_gtest_sha256}\n"
                          "    actual: ${square_demo_gtest_actual}")
    endif()
    file(RENAME "${square_demo_gtest_archive}.part" "${square_demo_gtest_archive}")
  endif()
  if(EXISTS "${square_demo_gtest_archive}")
    set(square_demo_gtest_url "${square_demo_gtest_archive}")
  endif()
endif()

# Files extracted from the archive get the time of extraction, so that a new archive rebuilds.
# A minimum of CMake 3.24, which brings the policy and sets it, lets this go.
if(POLICY CMP0135)
  cmake_policy(SET CMP0135 NEW)
endif()

FetchContent_Declare(googletest URL "${square_demo_gtest_url}"
                                URL_HASH SHA256=${square_demo_gtest_sha256})
# GoogleTest alone, without GoogleMock, and nothing of it installed with the program. Built by
# MSVC, GoogleTest links the static runtime (/MT) unless told otherwise, but the tests use
# CMake's default, /MD, and the two must match.
set(BUILD_GMOCK OFF)
set(INSTALL_GTEST OFF)
set(gtest_force_shared_crt ON)
# GoogleTest 1.12.1 sets these flags per compiler, leaves some unset for MSVC and all of them for
# AppleClang, and reads them all the same. Set empty, as they would read unset, they do not stop
# a developer preset's configure, where reading an unset variable is an error.
foreach(flags cxx_base_flags cxx_exception_flags cxx_no_exception_flags cxx_no_rtti_flags
              cxx_strict_flags)
  set(${flags} "")
endforeach()
FetchContent_MakeAvailable(googletest)

# FETCHCONTENT_FULLY_DISCONNECTED and never fetched: FetchContent then adds nothing, silently.
if(NOT TARGET GTest::gtest_main)
  message(FATAL_ERROR "The tests need GoogleTest. None is installed, and none is fetched while "
                      "FETCHCONTENT_FULLY_DISCONNECTED is ON. ${square_demo_gtest_help}")
endif()

# Its warnings are GoogleTest's to mend; they must not fail a build of this project.
set_target_properties(gtest gtest_main PROPERTIES COMPILE_WARNING_AS_ERROR OFF)
