#include <csignal>
#include <cstdint>
#include <iostream>
#include <ostream>
#include <string>
#include <type_traits>

#include <gtest/gtest.h>

// The program's own source, with its main renamed so that GoogleTest's runs.
// Its headers are already in, so the rename reaches only the program's code.
#define main squareDemoMain
#include "square_demo.cpp" // NOLINT(bugprone-suspicious-include)
#undef main

namespace {

// How a function of one parameter receives its argument, in a learner's words.
template <typename Result, typename Parameter>
std::string howItReceives([[maybe_unused]] Result (*function)(Parameter))
{
    if constexpr (!std::is_reference_v<Parameter>) {
        return "a copy";
    } else if constexpr (std::is_const_v<std::remove_reference_t<Parameter>>) {
        return "a reference to const";
    } else {
        return "a reference to non-const";
    }
}

// The passing mode is the lesson, and behaviour cannot always show it: a squareByVal that took a
// reference it never wrote through would square just as well. Checked when the test runs, not
// when it builds, so that a changed parameter still builds and shows what it does.
TEST(ParameterKinds, SquareByValGetsACopyAndSquareByRefAReferenceToNonConst)
{
    EXPECT_EQ(howItReceives(squareByVal), "a copy")
        << "squareByVal must get its own copy of the caller's x, so that x cannot change";
    EXPECT_EQ(howItReceives(squareByRef), "a reference to non-const")
        << "squareByRef must get the caller's z itself, as a reference that it may write through";
}

struct Square {
    std::int32_t number;
    std::int32_t square;
};

std::ostream &operator<<(std::ostream &out, const Square &entry)
{
    return out << entry.number << " squared is " << entry.square;
}

class Operations : public testing::TestWithParam<Square> {};

TEST_P(Operations, SquareByValReturnsTheSquareAndLeavesTheCallerAlone)
{
    const auto [number, square] = GetParam();
    // Not const: a squareByVal that took a reference must build, and be caught changing it.
    std::int32_t variable = number; // NOLINT(misc-const-correctness)

    EXPECT_EQ(squareByVal(variable), square);
    EXPECT_EQ(variable, number);
    // The variable never changed, so a second call squares the same value.
    EXPECT_EQ(squareByVal(variable), square);
    EXPECT_EQ(variable, number);
}

TEST_P(Operations, SquareByRefReplacesTheCallersVariable)
{
    const auto [number, square] = GetParam();
    std::int32_t variable = number;

    squareByRef(variable);
    EXPECT_EQ(variable, square);
}

// 46340 is the largest magnitude whose square still fits in 32 bits.
INSTANTIATE_TEST_SUITE_P(Squares, Operations,
                         testing::Values(Square{2, 4}, Square{4, 16}, Square{-3, 9}, Square{0, 0},
                                         Square{1, 1}, Square{46340, 2147395600},
                                         Square{-46340, 2147395600}),
                         [](const auto &instance) {
                             const std::int32_t number = instance.param.number;
                             return (number < 0 ? "Minus" : "Of") +
                                    std::to_string(number < 0 ? -number : number);
                         });

TEST(SquareByRef, SquaresTheSquareWhenCalledAgain)
{
    std::int32_t variable = 2;
    squareByRef(variable);
    EXPECT_EQ(variable, 4);
    squareByRef(variable);
    EXPECT_EQ(variable, 16);
}

} // namespace
