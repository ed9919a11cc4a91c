// Exercise 5's tests: run them as README.md says. Those of Results check what rangeOf gives, in
// whichever way it gives it, those of Kinds how it receives its parameters and gives back its
// results: each suite is a score. Each failure says what happened, and where to look; HINTS.md
// says what to think about next. The learner's file is compiled apart from these tests, by
// range_of_probe.cpp, which hands them its rangeOf.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <numeric>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

#include "../parameter_kind.hpp"
#include "range.hpp"
#include "range_of_probe.hpp"

namespace {

using exercise::probe;
constexpr const char *name = "rangeOf";

// One parameter, a reference to const, for readings that it only reads and that are costly to
// copy, and the two results returned as one Range.
bool rightWay()
{
    return exercise::receives<std::vector<std::int32_t>>(probe.found,
                                                         {exercise::referenceToConst}) &&
           exercise::returns<Range>(probe.found);
}

// A day's readings, one a second: 1, 2, ..., 86400.
std::vector<std::int32_t> aDay()
{
    std::vector<std::int32_t> values(std::size_t{86400});
    std::iota(values.begin(), values.end(), 1);
    return values;
}

// What rangeOf gave for the readings, in whichever way it gives it, and the call as a verdict
// says it; nothing called where neither way builds (CanBeCalledOnReadings says why).
struct Given {
    bool called = false;
    Range range{0, 0};
    std::string call;
};
Given rangeOfThe(std::vector<std::int32_t> &readings)
{
    Given given;
    if (probe.onReadings.returnsResult) {
        given = {true, probe.onReadings(readings).value, "rangeOf(readings)"};
    } else if (probe.withOutParameters.builds) {
        given = {true, Range{0, 0},
                 "rangeOf(readings, lowest, highest), lowest and highest 0 before the call,"};
        probe.withOutParameters(readings, given.range.lowest, given.range.highest);
    }
    return given;
}

// Where neither rangeOf(readings) nor rangeOf(readings, lowest, highest) builds, or the first
// returns something other than a Range, the other tests of Results pass it by, and this one says
// why.
TEST(Results, CanBeCalledOnReadings)
{
    if (probe.onReadings.builds && !probe.onReadings.returnsResult) {
        FAIL() << exercise::verdict("rangeOf(readings) returns something other than a Range, so "
                                    "the caller cannot read its lowest and its highest by "
                                    "name.");
    }
    if (!probe.onReadings.builds && !probe.withOutParameters.builds) {
        FAIL() << exercise::callDoesNotCompile(
            "rangeOf(readings), for a std::vector<std::int32_t> readings", name, probe.found);
    }
}

TEST(Results, FindsTheLowestAndTheHighest)
{
    constexpr auto lowest = std::numeric_limits<std::int32_t>::min();
    constexpr auto highest = std::numeric_limits<std::int32_t>::max();
    struct Case {
        const char *readings;
        std::vector<std::int32_t> values;
        Range range;
    };
    // Readings all above 0, and all below it, catch a lowest or a highest that starts at 0.
    const std::vector<Case> cases{
        {"the readings 5, -3, 4", {5, -3, 4}, {-3, 5}},
        {"the one reading 7", {7}, {7, 7}},
        {"the readings 10, 20, 30", {10, 20, 30}, {10, 30}},
        {"the readings -5, -9, -1", {-5, -9, -1}, {-9, -1}},
        {"the readings 3, 2, 1", {3, 2, 1}, {1, 3}},
        {"the readings 2147483647, -2147483648", {highest, lowest}, {lowest, highest}},
        {"the readings 1, 2, ..., 86400", aDay(), {1, 86400}}};
    for (const auto &[description, values, range] : cases) {
        std::vector<std::int32_t> readings = values;
        const Given given = rangeOfThe(readings);
        if (!given.called) {
            return; // CanBeCalledOnReadings says why
        }
        if (given.range.lowest != range.lowest || given.range.highest != range.highest) {
            FAIL() << exercise::verdict(
                given.call + " with " + description + " gave the lowest " +
                    std::to_string(given.range.lowest) + " and the highest " +
                    std::to_string(given.range.highest) + ", not " + std::to_string(range.lowest) +
                    " and " + std::to_string(range.highest) + ".",
                exercise::body(name));
        }
    }
}

// "5, -3, 4", or "nothing".
std::string listed(const std::vector<std::int32_t> &values)
{
    std::string text;
    for (const std::int32_t value : values) {
        text += (text.empty() ? "" : ", ") + std::to_string(value);
    }
    return text.empty() ? "nothing" : text;
}

TEST(Results, LeavesTheReadingsAsTheyWere)
{
    const std::vector<std::int32_t> before{5, -3, 4};
    std::vector<std::int32_t> readings = before;
    const Given given = rangeOfThe(readings);
    if (given.called && readings != before) {
        FAIL() << exercise::verdict(
            "After " + given.call + " with the readings 5, -3, 4, the readings hold " +
                listed(readings) +
                ": a function that only reads them must leave them as they were.",
            exercise::kindsOrBody(name, probe.found, rightWay()));
    }
}

TEST(Kinds, ReturnsBothResultsAsOneRange)
{
    const exercise::Found &found = probe.found;
    const std::string how = exercise::howItReceives(name, found);
    if (rightWay()) {
        return;
    }
    if (!exercise::isOneFunction(found)) {
        FAIL() << exercise::verdict(how + ".");
    }
    if (found.count == 3 && *found.result == typeid(void)) {
        FAIL() << exercise::verdict(
            how + ": it gives its two results through out-parameters, which the caller must make "
                  "before the call, and which the call changes without showing it. Return them "
                  "instead, as one Range, which the caller names at once: const Range range = "
                  "rangeOf(readings); (C++ Core Guidelines, F.20).");
    }
    if (*found.result != typeid(Range)) {
        FAIL() << exercise::verdict("rangeOf returns something other than a Range: return the "
                                    "task's Range, whose lowest and highest say which is which "
                                    "(C++ Core Guidelines, F.20 and F.21).");
    }
    if (found.resultIsReference) {
        FAIL() << exercise::verdict("rangeOf returns a reference to a Range, not a Range: a Range "
                                    "of its own is gone when it returns, and the reference with "
                                    "it. Return the Range itself (C++ Core Guidelines, F.20).");
    }
    const std::string notTheTasks = exercise::notTheTasksParameters<std::vector<std::int32_t>>(
        name, found, "one std::vector<std::int32_t>, the readings");
    if (!notTheTasks.empty()) {
        FAIL() << exercise::verdict(notTheTasks);
    }
    const std::string_view kind = found.kinds[0];
    if (kind == exercise::copy) {
        FAIL() << exercise::verdict(how + ": each call copies all the readings, only to read "
                                          "them (C++ Core Guidelines, F.16).");
    }
    if (kind == exercise::referenceToNonConst) {
        FAIL() << exercise::verdict(how + ": rangeOf cannot be given const readings, and it "
                                          "could change readings that it only needs to read.");
    }
    FAIL() << exercise::verdict(how + ", which cannot be given the caller's readings as they "
                                      "stand. A reference to const names them.");
}

} // namespace
