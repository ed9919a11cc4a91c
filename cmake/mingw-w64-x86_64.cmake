# Cross-builds for 64-bit Windows with MinGW-w64, and runs what it builds under Wine.
#   cmake --preset ci-mingw    (or -D CMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake)

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

# Debian installs MinGW-w64 with two thread models; GoogleTest needs the posix one's std::mutex.
find_program(SQUARE_DEMO_MINGW_CXX NAMES x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-g++)
find_program(SQUARE_DEMO_MINGW_CC NAMES x86_64-w64-mingw32-gcc-posix x86_64-w64-mingw32-gcc)
find_program(SQUARE_DEMO_WINE wine)
find_program(SQUARE_DEMO_WINESERVER wineserver)
if(NOT SQUARE_DEMO_MINGW_CXX OR NOT SQUARE_DEMO_MINGW_CC)
  message(FATAL_ERROR "The Windows build needs MinGW-w64's x86_64-w64-mingw32-g++, which was not "
                      "found. On Debian: sudo apt-get install g++-mingw-w64-x86-64")
endif()
if(NOT SQUARE_DEMO_WINE OR NOT SQUARE_DEMO_WINESERVER)
  message(FATAL_ERROR "The Windows build runs its tests under Wine, which was not found. "
                      "On Debian: sudo apt-get install wine wine64")
endif()

set(CMAKE_CXX_COMPILER "${SQUARE_DEMO_MINGW_CXX}")
set(CMAKE_C_COMPILER "${SQUARE_DEMO_MINGW_CC}") # GoogleTest's build enables C as well

# Libraries and headers for Windows only; programs still the host's.
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Static, so that Wine needs no search path for MinGW's C++ runtime DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# Wine keeps its state (the prefix) in the build tree, writes none of its own messages into
# what the tests capture, and does not offer to install Mono or Gecko when it first starts.
set(SQUARE_DEMO_WINE_ENVIRONMENT "WINEPREFIX=${CMAKE_BINARY_DIR}/wine" "WINEDEBUG=-all"
                                 "WINEDLLOVERRIDES=mscoree,mshtml=")
# Through env(1), not cmake -E env: CMake opens /dev/null in place of a closed standard stream,
# and the tests that close one must reach the program with it closed.
find_program(SQUARE_DEMO_ENV env)
set(CMAKE_CROSSCOMPILING_EMULATOR "${SQUARE_DEMO_ENV}" ${SQUARE_DEMO_WINE_ENVIRONMENT}
                                  "${SQUARE_DEMO_WINE}")
