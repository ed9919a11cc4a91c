#include "lesson.hpp"

#include <cstdint>
#include <type_traits>

// The program's own source, with its main renamed so that GoogleTest's runs. Its headers are
// already in, so the rename reaches only the program's code.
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

} // namespace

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
