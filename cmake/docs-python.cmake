# The Python that the docs check (tests/docs_check) runs on: one that has the modules it reads
# the pages with. Debian packages them for its own python3, which need not be the first one on
# PATH (pyenv's, say), so each python3 is tried in turn. Sets SQUARE_DEMO_DOCS_PYTHON, or leaves
# it false and square_demo_docs_python_help saying what to install.
#
#   -D SQUARE_DEMO_DOCS_PYTHON=<python>   use that one

set(square_demo_docs_modules markdown_it mdit_py_plugins yaml unidiff)
set(square_demo_docs_packages python3-markdown-it python3-mdit-py-plugins python3-yaml
                              python3-unidiff)
list(JOIN square_demo_docs_modules ", " square_demo_docs_imports)
list(JOIN square_demo_docs_packages " " square_demo_docs_install)
string(CONCAT square_demo_docs_python_help
       "The docs check needs a Python 3 that has the modules ${square_demo_docs_imports}. On "
       "Debian: sudo apt-get install ${square_demo_docs_install} (they serve /usr/bin/python3). "
       "Or name one: -D SQUARE_DEMO_DOCS_PYTHON=<python>")

function(square_demo_docs_python_has result candidate)
  execute_process(COMMAND "${candidate}" -c "import ${square_demo_docs_imports}"
                  RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
  if(NOT status EQUAL 0)
    set(${result} FALSE PARENT_SCOPE)
  endif()
endfunction()

if(NOT CMAKE_VERSION VERSION_LESS 3.25)
  find_program(SQUARE_DEMO_DOCS_PYTHON NAMES python3 python
               VALIDATOR square_demo_docs_python_has
               DOC "A Python 3 with the modules of the docs check")
elseif(NOT SQUARE_DEMO_DOCS_PYTHON)
  # CMake 3.25 lets this go: before its find_program(VALIDATOR), only the one python3 that
  # find_package finds is tried.
  find_package(Python3 COMPONENTS Interpreter)
  if(Python3_FOUND)
    set(has TRUE)
    square_demo_docs_python_has(has "${Python3_EXECUTABLE}")
    if(has)
      set(SQUARE_DEMO_DOCS_PYTHON "${Python3_EXECUTABLE}" CACHE FILEPATH
          "A Python 3 with the modules of the docs check")
    endif()
  endif()
endif()

# One named with -D, or found by an earlier configure, may lack them (or have lost them): then it
# is forgotten, so that the next configure looks again.
if(SQUARE_DEMO_DOCS_PYTHON)
  set(has TRUE)
  square_demo_docs_python_has(has "${SQUARE_DEMO_DOCS_PYTHON}")
  if(NOT has)
    string(PREPEND square_demo_docs_python_help
           "${SQUARE_DEMO_DOCS_PYTHON} cannot import ${square_demo_docs_imports}. ")
    unset(SQUARE_DEMO_DOCS_PYTHON CACHE)
    unset(SQUARE_DEMO_DOCS_PYTHON)
  endif()
endif()
