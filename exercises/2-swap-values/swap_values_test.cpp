// Exercise 2's tests: run them as README.md says. Those of Results check what swapValues does,
// those of Kinds how it receives its parameters: each suite is a score. Each failure says what
// happened, and how swapValues receives its parameters where that is the fault; HINTS.md says
// what to think about next. The learner's file is compiled apart from these tests, by
// swap_values_probe.cpp, which hands them its swapValues.

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "../parameter_kind.hpp"
#include "swap_values_probe.hpp"

namespace {

using exercise::probe;
constexpr const char *name = "swapValues";

// Two references to non-const std::int32_t, the only kind that names the caller's variables
// and may change them.
bool rightWay()
{
    return exercise::receives<std::int32_t, std::int32_t>(
        probe.found, {exercise::referenceToNonConst, exercise::referenceToNonConst});
}

// A verdict on a failure that a copy would cause.
std::string told(const std::string &whatHappened)
{
    return exercise::verdict(whatHappened, exercise::kindsOrBody(name, probe.found, rightWay()));
}

struct Pair {
    std::int32_t first;
    std::int32_t second;
};

// "After swapValues(a, b) with a = 1 and b = 2, a holds 1 and b holds 2, not 2 and 1."
std::string afterSwapping(const Pair &before, const Pair &after)
{
    return "After swapValues(a, b) with a = " + std::to_string(before.first) +
           " and b = " + std::to_string(before.second) + ", a holds " +
           std::to_string(after.first) + " and b holds " + std::to_string(after.second) + ", not " +
           std::to_string(before.second) + " and " + std::to_string(before.first) + ".";
}

// First of the tests that call swapValues, so that one that keeps references from its first
// call (static ones) is caught while the variables it was given are still there.
TEST(Results, SwapsEachOfSeveralPairs)
{
    constexpr std::array given{Pair{1, 2}, Pair{3, 4}, Pair{5, 6}};
    std::array<Pair, 3> pairs = given;
    if (!probe.onTwoVariables.builds) {
        return; // CanBeCalledOnTwoVariables says why
    }
    for (Pair &pair : pairs) {
        probe.onTwoVariables(pair.first, pair.second);
    }
    for (std::size_t index = 0; index < pairs.size(); ++index) {
        const Pair &before = given.at(index);
        if (pairs.at(index).first != before.second || pairs.at(index).second != before.first) {
            FAIL() << told("Three pairs of variables swapped in turn: " +
                           afterSwapping(before, pairs.at(index)) +
                           " Each call must swap the variables it is given, whatever an earlier "
                           "call was given.");
        }
    }
}

// Where swapValues(a, b) does not build, the other tests of Results pass it by, and this one
// says why.
TEST(Results, CanBeCalledOnTwoVariables)
{
    if (!probe.onTwoVariables.builds) {
        FAIL() << exercise::callDoesNotCompile(
            "swapValues(a, b), for two std::int32_t variables a and b", name, probe.found);
    }
}

TEST(Results, ReturnsNothing)
{
    if (probe.onTwoVariables.returnsSomething) {
        FAIL() << exercise::verdict("swapValues returns a value. The task asks for one that "
                                    "returns nothing and leaves the swapped values in the "
                                    "caller's variables.");
    }
}

TEST(Results, SwapsTheCallersVariables)
{
    constexpr auto lowest = std::numeric_limits<std::int32_t>::min();
    constexpr auto highest = std::numeric_limits<std::int32_t>::max();
    // 16777217 is the smallest whole number that a float cannot hold: a swap through a float
    // changes it. The extremes, next, overflow a swap done by adding and subtracting.
    constexpr std::array cases{Pair{1, 2},
                               Pair{-5, 7},
                               Pair{3, 3},
                               Pair{16777217, 1},
                               Pair{highest, 1},
                               Pair{lowest, -1},
                               Pair{lowest, highest},
                               Pair{highest, lowest}};
    for (const Pair &before : cases) {
        Pair after = before;
        probe.onTwoVariables(after.first, after.second);
        if (probe.onTwoVariables.builds &&
            (after.first != before.second || after.second != before.first)) {
            FAIL() << told(afterSwapping(before, after));
        }
    }
}

TEST(Results, LeavesAVariableSwappedWithItselfAsItWas)
{
    std::int32_t number = 7;
    probe.onTwoVariables(number, number);
    if (probe.onTwoVariables.builds && number != 7) {
        FAIL() << told("After swapValues(number, number) with number = 7, number holds " +
                       std::to_string(number) +
                       ": swapping a variable with itself must leave it as it was.");
    }
}

// Why a parameter of this kind cannot be one of the caller's variables, that swapValues changes.
std::string whyNot(std::string_view kind, bool changed)
{
    if (kind == exercise::copy) {
        return "through a copy, swapValues can change only its own variable, which is gone when "
               "it returns";
    }
    if (kind == exercise::referenceToConst) {
        return changed ? "a reference to const promises to leave the caller's variable as it "
                         "was, and swapValues changes it all the same, through a const_cast: "
                         "given a const variable, it would change what must not change"
                       : "a reference to const promises to leave the caller's variable as it "
                         "was, so swapValues cannot swap it";
    }
    if (kind == exercise::rvalueReference) {
        return "a reference to a temporary (&&) cannot be given a variable, only a value whose "
               "change would be lost with it";
    }
    return "through a pointer, the caller must write swapValues(&a, &b), and could pass "
           "nullptr, the address of nothing; a reference names the caller's variable itself";
}

TEST(Kinds, ReceivesTheCallersVariables)
{
    if (rightWay()) {
        return;
    }
    const exercise::Found &found = probe.found;
    const std::string notTheTasks = exercise::notTheTasksParameters<std::int32_t, std::int32_t>(
        name, found, "two std::int32_t variables");
    if (!notTheTasks.empty()) {
        FAIL() << exercise::verdict(notTheTasks);
    }
    const std::string how = exercise::howItReceives(name, found);
    Pair pair{1, 2};
    probe.onTwoVariables(pair.first, pair.second);
    const bool changed = pair.first != 1 || pair.second != 2;
    for (std::size_t index = 0; index < 2; ++index) {
        const std::string_view kind = found.kinds.at(index);
        if (kind != exercise::referenceToNonConst) {
            FAIL() << exercise::verdict(how + ": " + whyNot(kind, changed) + ".");
        }
    }
}

} // namespace
