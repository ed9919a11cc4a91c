#include "lesson.hpp"
#include "../exercises/parameter_kind.hpp"

#include <array>
#include <cstdint>
#include <iostream> // IWYU pragma: keep
#include <type_traits>

// The program's own source, with its main renamed so that GoogleTest's runs. Its headers are
// already in (above), so the rename reaches only the program's code.
#define main squareDemoMain
#include "square_demo.cpp" // NOLINT(bugprone-suspicious-include)
#undef main

namespace {

// Each operation's name, handed to the reader of parameter kinds (parameter_kind.hpp), which
// copes with a name that stands for two functions: a declaration and a definition that differ
// declare two, and the linker, not this file, then says that the one main calls is never
// defined.
const auto squareByValNamed = [](auto tag) -> decltype(exercise::named(tag, squareByVal)) {
    return exercise::named(tag, squareByVal);
};
const auto squareByRefNamed = [](auto tag) -> decltype(exercise::named(tag, squareByRef)) {
    return exercise::named(tag, squareByRef);
};

// Checked when the test runs, not when it builds, so that a changed parameter still builds and
// shows what it does.
template <typename Result> const char *howItReceives(const exercise::Found &found)
{
    if (found.what == exercise::Found::What::several) {
        return "two functions of one name";
    }
    if (!exercise::takesAndReturns<Result, std::int32_t>(found)) {
        return "neither a copy nor a reference";
    }
    return found.kinds[0];
}

// Each operation called on the caller's variable, where one function of that name takes it, as
// the reader of parameter kinds calls the exercises' functions: a call that does not build
// leaves the variable as it was.
const auto squareByValCall = [](auto &variable) -> decltype(squareByVal(variable)) {
    return squareByVal(variable);
};
const auto squareByRefCall = [](auto &variable) -> decltype(squareByRef(variable)) {
    return squareByRef(variable);
};
const exercise::Caller<std::int32_t, std::int32_t &> squareByValCaller(squareByValCall);
const exercise::Caller<exercise::Nothing, std::int32_t &> squareByRefCaller(squareByRefCall);

// main may take no parameters, or the argument count and vector (and the environment): the
// program's choice.
template <typename Main> int callMain(Main *function)
{
    if constexpr (std::is_invocable_v<Main>) {
        return function();
    } else {
        std::array<char, sizeof "square_demo"> name{"square_demo"};
        std::array<char *, 2> argv{name.data(), nullptr};
        if constexpr (std::is_invocable_v<Main, int, char **>) {
            return function(1, argv.data());
        } else {
            std::array<char *, 1> envp{nullptr};
            return function(1, argv.data(), envp.data());
        }
    }
}

} // namespace

int runMain()
{
    return callMain(squareDemoMain);
}

const char *howSquareByValReceives()
{
    return howItReceives<std::int32_t>(exercise::find(squareByValNamed));
}

const char *howSquareByRefReceives()
{
    return howItReceives<void>(exercise::find(squareByRefNamed));
}

std::int32_t squareByValOf(std::int32_t &variable)
{
    const exercise::Called<std::int32_t> called = squareByValCaller(variable);
    return called.returned ? called.value : variable;
}

void squareByRefOn(std::int32_t &variable)
{
    squareByRefCaller(variable);
}
