#include "lesson.hpp"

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

// Checked when the test runs, not when it builds, so that a changed parameter still builds and
// shows what it does.
template <typename Result, typename Parameter>
const char *howItReceives([[maybe_unused]] Result (*function)(Parameter))
{
    if constexpr (!std::is_reference_v<Parameter>) {
        return "a copy";
    } else if constexpr (std::is_const_v<std::remove_reference_t<Parameter>>) {
        return "a reference to const";
    } else {
        return "a reference to non-const";
    }
}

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
    return howItReceives(squareByVal);
}

const char *howSquareByRefReceives()
{
    return howItReceives(squareByRef);
}

std::int32_t squareByValOf(std::int32_t &variable)
{
    return squareByVal(variable);
}

void squareByRefOn(std::int32_t &variable)
{
    squareByRef(variable);
}
