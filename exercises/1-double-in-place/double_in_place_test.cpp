// Exercise 1's tests: run them as README.md says. Those of Results check what doubleInPlace
// does, those of Kinds how it receives its parameter: each suite is a score. Each failure says
// what happened, and how doubleInPlace receives its parameter where that is the fault; HINTS.md
// says what to think about next. The learner's file is compiled apart from these tests, by
// double_in_place_probe.cpp, which hands them its doubleInPlace.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "../parameter_kind.hpp"
#include "double_in_place_probe.hpp"

namespace {

using exercise::probe;
constexpr const char *name = "doubleInPlace";

// A reference to non-const std::int32_t, the only kind that names the caller's variable and may
// change it.
bool rightWay()
{
    return exercise::receives<std::int32_t>(probe.found, {exercise::referenceToNonConst});
}

// A verdict on a failure that a copy would cause.
std::string told(const std::string &whatHappened)
{
    return exercise::verdict(whatHappened, exercise::kindsOrBody(name, probe.found, rightWay()));
}

// First of the tests that call doubleInPlace, so that one that keeps a reference from its first
// call (a static one) is caught while the variables it was given are still there: each call
// must double the variable it is given, whatever an earlier call was given.
TEST(Results, DoublesEachOfSeveralVariables)
{
    std::array<std::int32_t, 3> numbers{3, 5, 7};
    if (!probe.onAVariable.builds) {
        return; // CanBeCalledOnAVariable says why
    }
    for (std::int32_t &number : numbers) {
        probe.onAVariable(number);
    }
    if (numbers != std::array<std::int32_t, 3>{6, 10, 14}) {
        FAIL() << told("After doubleInPlace on three variables in turn, holding 3, 5 and 7, they "
                       "hold " +
                       std::to_string(numbers[0]) + ", " + std::to_string(numbers[1]) + " and " +
                       std::to_string(numbers[2]) +
                       ", not 6, 10 and 14: each call must double the variable it is given, "
                       "whatever an earlier call was given.");
    }
}

// Where doubleInPlace(number) does not build, the other tests of Results pass it by, and this
// one says why.
TEST(Results, CanBeCalledOnAVariable)
{
    if (!probe.onAVariable.builds) {
        FAIL() << exercise::callDoesNotCompile(
            "doubleInPlace(number), for a std::int32_t variable number", name, probe.found);
    }
}

TEST(Results, ReturnsNothing)
{
    if (probe.onAVariable.returnsSomething) {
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
        std::int32_t number = before;
        probe.onAVariable(number);
        if (probe.onAVariable.builds && number != after) {
            FAIL() << told("After doubleInPlace(number) with number = " + std::to_string(before) +
                           ", number holds " + std::to_string(number) + ", not " +
                           std::to_string(after) + ".");
        }
    }
}

TEST(Results, DoublesAgainWhenCalledAgain)
{
    std::int32_t number = 5;
    probe.onAVariable(number);
    probe.onAVariable(number);
    if (probe.onAVariable.builds && number != 20) {
        FAIL() << told("After doubleInPlace(number) twice with number = 5, number holds " +
                       std::to_string(number) + ", not 20.");
    }
}

TEST(Kinds, ReceivesTheCallersVariable)
{
    if (rightWay()) {
        return;
    }
    const exercise::Found &found = probe.found;
    const std::string notTheTasks =
        exercise::notTheTasksParameters<std::int32_t>(name, found, "one std::int32_t variable");
    if (!notTheTasks.empty()) {
        FAIL() << exercise::verdict(notTheTasks);
    }
    const std::string how = exercise::howItReceives(name, found);
    const std::string_view kind = found.kinds[0];
    if (kind == exercise::copy) {
        FAIL() << exercise::verdict(how + ": a variable of its own, gone when it returns, so "
                                          "nothing it does to it reaches the caller's "
                                          "variable.");
    }
    if (kind == exercise::referenceToConst) {
        std::int32_t number = 3;
        probe.onAVariable(number);
        FAIL() << exercise::verdict(
            how + ", which promises to leave the caller's variable as it was" +
            (number != 3 ? ". It changes it all the same, through a const_cast: given a const "
                           "variable, it would change what must not change."
                         : ": through it, doubleInPlace cannot double it."));
    }
    if (kind == exercise::rvalueReference) {
        FAIL() << exercise::verdict(how + ", which cannot be given a variable, only a temporary "
                                          "value, whose double would be lost with it.");
    }
    FAIL() << exercise::verdict(how + ": the caller must then write doubleInPlace(&number), and "
                                      "could pass nullptr, the address of nothing. A reference "
                                      "names the caller's variable itself.");
}

} // namespace
