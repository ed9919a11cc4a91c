// The learner's swapValues, handed to the tests: this file, and none of the tests', compiles
// the learner's file into the test program, so that nothing in it (a macro, say) can change the
// tests or the test framework. The tests see only what swap_values_probe.hpp declares.
#include "swap_values_probe.hpp"

// The learner's file, or another solution in its place for the repository's own checks.
#ifdef EXERCISE_SOLUTION
#include EXERCISE_SOLUTION
#else
#include "swap_values.cpp" // NOLINT(bugprone-suspicious-include)
#endif

#ifdef swapValues
#error "swap_values.cpp makes a macro of swapValues: write it as a function."
#endif
#include "../hand_over.hpp"
EXERCISE_HAND_OVER(swapValues); // the function that swap_values.cpp must define
