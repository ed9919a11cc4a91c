// Exercise 3's tests: run them as README.md says. Those of Results check what squareOf does,
// those of Kinds how it receives its parameter: each suite is a score. Each failure says what
// happened, and how squareOf receives its parameter where that is the fault; HINTS.md says what
// to think about next.

// The learner's file, or another solution in its place for the repository's own checks. First,
// so that it must include what it uses.
#ifdef EXERCISE_SOLUTION
#include EXERCISE_SOLUTION
#else
#include "square_of.cpp" // NOLINT(bugprone-suspicious-include)
#endif

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "../parameter_kind.hpp"

namespace {

// A verdict on a failure that the way squareOf receives its parameter would cause.
std::string told(const std::string &whatHappened)
{
    return exercise::verdict(whatHappened,
                             exercise::kindsOrBody("squareOf", squareOf, {exercise::copy}));
}

struct Square {
    std::int32_t number;
    std::int32_t square;
};

// 46340 is the largest number whose square still fits in 32 bits.
constexpr std::array squares{Square{3, 9}, Square{-4, 16}, Square{0, 0}, Square{1, 1},
                             Square{46340, 2147395600}};

TEST(Results, ReturnsTheSquare)
{
    for (const auto [number, square] : squares) {
        // Not const: a squareOf that takes a reference to non-const must build, and be caught.
        std::int32_t variable = number; // NOLINT(misc-const-correctness)
        const std::int32_t returned = squareOf(variable);
        if (returned != square) {
            // Whatever the parameter, what it returns is the body's.
            FAIL() << exercise::verdict("squareOf(number) with number = " + std::to_string(number) +
                                            " returned " + std::to_string(returned) + ", not " +
                                            std::to_string(square) + ".",
                                        exercise::body("squareOf"));
        }
    }
}

TEST(Results, LeavesTheCallersVariableAlone)
{
    for (const auto [number, square] : squares) {
        std::int32_t variable = number; // NOLINT(misc-const-correctness): as above
        squareOf(variable);
        if (variable != number) {
            FAIL() << told("After squareOf(number) with number = " + std::to_string(number) +
                           ", number holds " + std::to_string(variable) +
                           ": it must leave it as it was.");
        }
    }
}

// A copy, not a reference: a reference to non-const could change the caller's variable, and a
// reference to const buys nothing for a value this cheap to copy.
TEST(Kinds, ChoosesHowToReceiveACheapValue)
{
    const std::string_view kind = exercise::kindOfParameter<0>(squareOf);
    const std::string found = exercise::howItReceives("squareOf", squareOf);
    if (kind == exercise::referenceToConst) {
        FAIL() << exercise::verdict(found + ", which saves nothing: a reference is passed as an "
                                            "address, which is no smaller than a std::int32_t "
                                            "(C++ Core Guidelines, F.16).");
    }
    if (kind == exercise::referenceToNonConst) {
        FAIL() << exercise::verdict(found + ": through it, squareOf could change the caller's "
                                            "variable, and it cannot be given a const variable, "
                                            "nor a number such as 7 written in the call.");
    }
    if (kind != exercise::copy) {
        FAIL() << exercise::verdict(found + ": it cannot be given the caller's variable.");
    }
}

} // namespace
