// The learner's totalOf, handed to the tests: this file, and none of the tests', compiles
// the learner's file into the test program, so that nothing in it (a macro, say) can change the
// tests or the test framework. The tests see only what total_of_probe.hpp declares.
#include "total_of_probe.hpp"

// The learner's file, or another solution in its place for the repository's own checks.
#ifdef EXERCISE_SOLUTION
#include EXERCISE_SOLUTION
#else
#include "total_of.cpp" // NOLINT(bugprone-suspicious-include)
#endif

#ifdef totalOf
#error "total_of.cpp makes a macro of totalOf: write it as a function."
#endif
#include "../hand_over.hpp"
EXERCISE_HAND_OVER(totalOf); // the function that total_of.cpp must define
