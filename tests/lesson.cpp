#include "lesson.hpp"

#include <array>
#include <cstdint>
#include <iostream> // IWYU pragma: keep
#include <type_traits>
#include <utility>

// The program's own source, with its main renamed so that GoogleTest's runs. Its headers are
// already in (above), so the rename reaches only the program's code.
#define main squareDemoMain
#include "square_demo.cpp" // NOLINT(bugprone-suspicious-include)
#undef main

namespace {

// Which functions the name stands for is looked up here, but each use below depends on a template
// parameter, so it is checked only where the template is used, and a use that fails there is no
// error: a declaration and a definition that differ are two functions of one name, and the
// linker, not this file, then says that the one main calls is never defined.

// Whether the name squareByVal (or squareByRef) converts to the function pointer type Pointer:
// whether one of the functions of that name has exactly that type.
template <typename Pointer, typename = void> struct SquareByValIs : std::false_type {
};
template <typename Pointer>
struct SquareByValIs<Pointer, std::void_t<decltype(static_cast<Pointer>(squareByVal))>>
    : std::true_type {
};
template <typename Pointer, typename = void> struct SquareByRefIs : std::false_type {
};
template <typename Pointer>
struct SquareByRefIs<Pointer, std::void_t<decltype(static_cast<Pointer>(squareByRef))>>
    : std::true_type {
};

// Checked when the test runs, not when it builds, so that a changed parameter still builds and
// shows what it does.
template <template <typename, typename> class Is, typename Result> const char *howItReceives()
{
    constexpr bool copy = Is<Result (*)(std::int32_t), void>::value;
    constexpr bool toConst = Is<Result (*)(const std::int32_t &), void>::value;
    constexpr bool toNonConst = Is<Result (*)(std::int32_t &), void>::value;
    if constexpr (int{copy} + int{toConst} + int{toNonConst} > 1) {
        return "two functions of one name";
    } else if constexpr (copy) {
        return "a copy";
    } else if constexpr (toConst) {
        return "a reference to const";
    } else if constexpr (toNonConst) {
        return "a reference to non-const";
    } else {
        return "neither a copy nor a reference";
    }
}

// Calls squareByVal (or squareByRef) on an lvalue of type Int, where one function of that name
// takes it.
template <typename Int, typename = void> struct SquareByValTakes : std::false_type {
};
template <typename Int>
struct SquareByValTakes<Int, std::void_t<decltype(squareByVal(std::declval<Int &>()))>>
    : std::true_type {
};
template <typename Int, typename = void> struct SquareByRefTakes : std::false_type {
};
template <typename Int>
struct SquareByRefTakes<Int, std::void_t<decltype(squareByRef(std::declval<Int &>()))>>
    : std::true_type {
};

template <typename Int> Int callSquareByVal(Int &variable)
{
    if constexpr (SquareByValTakes<Int>::value) {
        return squareByVal(variable);
    } else {
        return variable;
    }
}

template <typename Int> void callSquareByRef(Int &variable)
{
    if constexpr (SquareByRefTakes<Int>::value) {
        squareByRef(variable);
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
    return howItReceives<SquareByValIs, std::int32_t>();
}

const char *howSquareByRefReceives()
{
    return howItReceives<SquareByRefIs, void>();
}

std::int32_t squareByValOf(std::int32_t &variable)
{
    return callSquareByVal(variable);
}

void squareByRefOn(std::int32_t &variable)
{
    callSquareByRef(variable);
}
