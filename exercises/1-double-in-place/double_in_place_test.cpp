// Exercise 1's tests: run them as README.md says. Those of Results check what doubleInPlace
// does, those of Kinds how it receives its parameter: each suite is a score. Each failure says
// what happened, and how doubleInPlace receives its parameter where that is the fault; HINTS.md
// says what to think about next.

// The learner's file, or another solution in its place for the repository's own checks. First,
// so that it must include what it uses.
#ifdef EXERCISE_SOLUTION
#include EXERCISE_SOLUTION
#else
#include "double_in_place.cpp" // NOLINT(bugprone-suspicious-include)
#endif

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "../parameter_kind.hpp"

namespace {

// A verdict on a failure that a copy would cause.
std::string told(const std::string &whatHappened)
{
    return exercise::verdict(whatHappened, exercise::kindsOrBody("doubleInPlace", doubleInPlace,
                                                                 {exercise::referenceToNonConst}));
}

TEST(Results, ReturnsNothing)
{
    if constexpr (!exercise::returnsNothing(doubleInPlace)) {
        FAIL() << exercise::verdict("doubleInPlace returns a value. The task asks for one that "
                                    "returns nothing and leaves the double in the caller's "
                                    "variable.");
    }
}

TEST(Results, DoublesTheCallersVariable)
{
    struct Doubling {
        std::int32_t before;
        std::int32_t after;
    };
    // 1073741823 is the largest number whose double still fits in 32 bits.
    constexpr std::array cases{Doubling{3, 6}, Doubling{-4, -8}, Doubling{0, 0},
                               Doubling{1073741823, 2147483646}};
    for (const auto [before, after] : cases) {
        // Not const: a doubleInPlace that takes a copy must build, and be caught.
        std::int32_t number = before; // NOLINT(misc-const-correctness)
        doubleInPlace(number);
        if (number != after) {
            FAIL() << told("After doubleInPlace(number) with number = " + std::to_string(before) +
                           ", number holds " + std::to_string(number) + ", not " +
                           std::to_string(after) + ".");
        }
    }
}

TEST(Results, DoublesAgainWhenCalledAgain)
{
    std::int32_t number = 5; // NOLINT(misc-const-correctness): as above
    doubleInPlace(number);
    doubleInPlace(number);
    if (number != 20) {
        FAIL() << told("After doubleInPlace(number) twice with number = 5, number holds " +
                       std::to_string(number) + ", not 20.");
    }
}

// Through a reference to non-const, the only kind that names the caller's variable and may
// change it.
TEST(Kinds, ReceivesTheCallersVariable)
{
    if (exercise::kindOfParameter<0>(doubleInPlace) !=
        std::string_view(exercise::referenceToNonConst)) {
        FAIL() << exercise::verdict(exercise::howItReceives("doubleInPlace", doubleInPlace) +
                                    ": through it, doubleInPlace cannot change the caller's "
                                    "variable.");
    }
}

} // namespace
