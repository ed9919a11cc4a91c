// Exercise 3's tests: run them as README.md says. Those of Results check what squareOf does,
// those of Kinds how it receives its parameter: each suite is a score. Each failure says what
// happened, and how squareOf receives its parameter where that is the fault; HINTS.md says what
// to think about next. The learner's file is compiled apart from these tests, by
// square_of_probe.cpp, which hands them its squareOf.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "../parameter_kind.hpp"
#include "square_of_probe.hpp"

namespace {

using exercise::probe;
constexpr const char *name = "squareOf";

// A copy: a reference to non-const could change the caller's variable, and a reference to
// const buys nothing for a value this cheap to copy.
bool rightWay()
{
    return exercise::receives<std::int32_t>(probe.found, {exercise::copy});
}

// A verdict on a failure that the way squareOf receives its parameter would cause.
std::string told(const std::string &whatHappened)
{
    return exercise::verdict(whatHappened, exercise::kindsOrBody(name, probe.found, rightWay()));
}

struct Square {
    std::int32_t number;
    std::int32_t square;
};

// 46340 is the largest number whose square still fits in 32 bits.
constexpr std::array squares{Square{3, 9}, Square{-4, 16}, Square{0, 0}, Square{1, 1},
                             Square{46340, 2147395600}};

// What squareOf(number) returned, said as "returned 0", or "returns nothing".
std::string gave(const exercise::Called<std::int64_t> &returned)
{
    return returned.returned ? "returned " + std::to_string(returned.value) : "returns nothing";
}

// Where squareOf(number) does not build, the other tests of Results pass it by, and this one
// says why.
TEST(Results, CanBeCalledOnAVariable)
{
    if (!probe.onAVariable.builds) {
        FAIL() << exercise::callDoesNotCompile(
            "squareOf(number), for a std::int32_t variable number", name, probe.found);
    }
}

TEST(Results, ReturnsTheSquare)
{
    for (const auto [number, square] : squares) {
        std::int32_t variable = number;
        const exercise::Called<std::int64_t> returned = probe.onAVariable(variable);
        if (probe.onAVariable.builds && (!returned.returned || returned.value != square)) {
            // Whatever the parameter, what it returns is the body's.
            FAIL() << exercise::verdict("squareOf(number) with number = " + std::to_string(number) +
                                            " " + gave(returned) + ", not " +
                                            std::to_string(square) + ".",
                                        exercise::body(name));
        }
    }
}

TEST(Results, LeavesTheCallersVariableAlone)
{
    for (const auto [number, square] : squares) {
        std::int32_t variable = number;
        probe.onAVariable(variable);
        if (variable != number) {
            FAIL() << told("After squareOf(number) with number = " + std::to_string(number) +
                           ", number holds " + std::to_string(variable) +
                           ": it must leave it as it was.");
        }
    }
}

// Where squareOf can be given them: where it cannot, that is its parameter's kind, for Kinds.
TEST(Results, SquaresAConstVariableAndANumberWrittenInTheCall)
{
    const std::int32_t seven = 7;
    const exercise::Called<std::int64_t> ofTheConst = probe.onAConstVariable(seven);
    if (probe.onAConstVariable.builds && (!ofTheConst.returned || ofTheConst.value != 49)) {
        FAIL() << exercise::verdict("squareOf(number) with a const number = 7 " + gave(ofTheConst) +
                                        ", not 49.",
                                    exercise::body(name));
    }
    const exercise::Called<std::int64_t> ofSeven = probe.onANumber(7);
    if (probe.onANumber.builds && (!ofSeven.returned || ofSeven.value != 49)) {
        FAIL() << exercise::verdict("squareOf(7) " + gave(ofSeven) + ", not 49.",
                                    exercise::body(name));
    }
}

TEST(Kinds, ChoosesHowToReceiveACheapValue)
{
    if (rightWay()) {
        return;
    }
    const exercise::Found &found = probe.found;
    const std::string notTheTasks =
        exercise::notTheTasksParameters<std::int32_t>(name, found, "one std::int32_t");
    if (!notTheTasks.empty()) {
        FAIL() << exercise::verdict(notTheTasks);
    }
    const std::string how = exercise::howItReceives(name, found);
    const std::string_view kind = found.kinds[0];
    if (kind == exercise::referenceToConst) {
        FAIL() << exercise::verdict(how + ", which saves nothing: a reference is usually "
                                          "passed as an address, no smaller than a "
                                          "std::int32_t, and each use of the parameter reads "
                                          "through it. A copy costs no more, and is squareOf's "
                                          "own: nothing else can change it while squareOf runs "
                                          "(C++ Core Guidelines, F.16).");
    }
    if (kind == exercise::referenceToNonConst) {
        FAIL() << exercise::verdict(how + ": through it, squareOf could change the caller's "
                                          "variable, and it cannot be given a const variable, "
                                          "nor a number such as 7 written in the call.");
    }
    if (kind == exercise::rvalueReference) {
        FAIL() << exercise::verdict(how + ", which cannot be given the caller's variable, only "
                                          "a value such as 7 written in the call.");
    }
    FAIL() << exercise::verdict(how + ": the caller must then write squareOf(&number), and "
                                      "cannot write squareOf(7). A number this small is best "
                                      "copied (C++ Core Guidelines, F.16).");
}

} // namespace
