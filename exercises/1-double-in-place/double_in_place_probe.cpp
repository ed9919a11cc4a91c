// The learner's doubleInPlace, handed to the tests: this file, and none of the tests', compiles
// the learner's file into the test program, so that nothing in it (a macro, say) can change the
// tests or the test framework. The tests see only what double_in_place_probe.hpp declares.
#include "double_in_place_probe.hpp"

// The learner's file, or another solution in its place for the repository's own checks.
#ifdef EXERCISE_SOLUTION
#include EXERCISE_SOLUTION
#else
#include "double_in_place.cpp" // NOLINT(bugprone-suspicious-include)
#endif

#ifdef doubleInPlace
#error "double_in_place.cpp makes a macro of doubleInPlace: write it as a function."
#endif
#include "../hand_over.hpp"
EXERCISE_HAND_OVER(doubleInPlace); // the function that double_in_place.cpp must define
