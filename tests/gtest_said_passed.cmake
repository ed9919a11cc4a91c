# What GoogleTest prints once the tests it ran have all passed, as a regular expression: the
# sign that they ran to their end, since a main that ends the process (std::exit, std::_Exit,
# abort) ends them before it, with a status that may well be 0. Included by gtest_passed.cmake
# and try_it.cmake, which both hold a run of the tests to it.
set(gtest_said_passed "\\[  PASSED  \\] [0-9]+ tests?\\.")
