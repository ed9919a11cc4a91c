// Exercise 2's tests: run them as README.md says. Those of Results check what swapValues does,
// those of Kinds how it receives its parameters: each suite is a score. Each failure says what
// happened, and how swapValues receives its parameters where that is the fault; HINTS.md says
// what to think about next.

// The learner's file, or another solution in its place for the repository's own checks. First,
// so that it must include what it uses.
#ifdef EXERCISE_SOLUTION
#include EXERCISE_SOLUTION
#else
#include "swap_values.cpp" // NOLINT(bugprone-suspicious-include)
#endif

#include <array>
#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "../parameter_kind.hpp"

namespace {

// A verdict on a failure that a copy would cause.
std::string told(const std::string &whatHappened)
{
    return exercise::verdict(whatHappened, exercise::kindsOrBody("swapValues", swapValues,
                                                                 {exercise::referenceToNonConst,
                                                                  exercise::referenceToNonConst}));
}

TEST(Results, ReturnsNothing)
{
    if constexpr (!exercise::returnsNothing(swapValues)) {
        FAIL() << exercise::verdict("swapValues returns a value. The task asks for one that "
                                    "returns nothing and leaves the swapped values in the "
                                    "caller's variables.");
    }
}

TEST(Results, SwapsTheCallersVariables)
{
    struct Pair {
        std::int32_t first;
        std::int32_t second;
    };
    constexpr auto lowest = std::numeric_limits<std::int32_t>::min();
    constexpr auto highest = std::numeric_limits<std::int32_t>::max();
    constexpr std::array cases{Pair{1, 2}, Pair{-5, 7}, Pair{3, 3}, Pair{lowest, highest}};
    for (const auto [first, second] : cases) {
        // Not const: a swapValues that takes copies must build, and be caught.
        std::int32_t a = first;  // NOLINT(misc-const-correctness)
        std::int32_t b = second; // NOLINT(misc-const-correctness)
        swapValues(a, b);
        if (a != second || b != first) {
            FAIL() << told("After swapValues(a, b) with a = " + std::to_string(first) +
                           " and b = " + std::to_string(second) + ", a holds " + std::to_string(a) +
                           " and b holds " + std::to_string(b) + ", not " + std::to_string(second) +
                           " and " + std::to_string(first) + ".");
        }
    }
}

TEST(Results, LeavesAVariableSwappedWithItselfAsItWas)
{
    std::int32_t number = 7; // NOLINT(misc-const-correctness): as above
    swapValues(number, number);
    if (number != 7) {
        FAIL() << told("After swapValues(number, number) with number = 7, number holds " +
                       std::to_string(number) +
                       ": swapping a variable with itself must leave it as it was.");
    }
}

// Through references to non-const, the only kind that names the caller's variables and may
// change them.
TEST(Kinds, ReceivesTheCallersVariables)
{
    constexpr std::array right{exercise::referenceToNonConst, exercise::referenceToNonConst};
    const std::array kinds{exercise::kindOfParameter<0>(swapValues),
                           exercise::kindOfParameter<1>(swapValues)};
    if (kinds != right) {
        FAIL() << exercise::verdict(exercise::howItReceives("swapValues", swapValues) +
                                    ": through a copy, swapValues cannot change the caller's "
                                    "variable.");
    }
}

} // namespace
