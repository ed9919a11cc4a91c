#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <tuple>
#include <type_traits>

// How a learner's function receives its parameters, read off the function's type. The tests ask
// when they run, not when they build, so that every choice builds and the verdict can say which
// one it found.

namespace exercise {

inline constexpr const char *copy = "a copy";
inline constexpr const char *referenceToConst = "a reference to const";
inline constexpr const char *referenceToNonConst = "a reference to non-const";
inline constexpr const char *rvalueReference = "a reference to a temporary (&&)";

template <typename Parameter> const char *kindOf()
{
    if constexpr (!std::is_reference_v<Parameter>) {
        return copy;
    } else if constexpr (std::is_rvalue_reference_v<Parameter>) {
        return rvalueReference;
    } else if constexpr (std::is_const_v<std::remove_reference_t<Parameter>>) {
        return referenceToConst;
    } else {
        return referenceToNonConst;
    }
}

// How the function receives its parameter number `index` (0 for the first).
template <std::size_t index, typename Result, typename... Parameters>
const char *kindOfParameter([[maybe_unused]] Result (*function)(Parameters...))
{
    return kindOf<std::tuple_element_t<index, std::tuple<Parameters...>>>();
}

// What a verdict says of the function, as "doubleInPlace receives its parameter as a copy".
template <typename Result, typename... Parameters>
std::string howItReceives(const char *name, [[maybe_unused]] Result (*function)(Parameters...))
{
    const std::array<const char *, sizeof...(Parameters)> kinds{kindOf<Parameters>()...};
    std::string text = std::string(name) + " receives ";
    if (kinds.empty()) {
        return text + "no parameter";
    }
    if (kinds.size() == 1) {
        return text + "its parameter as " + kinds[0];
    }
    constexpr std::array<const char *, 4> ordinals{"first", "second", "third", "fourth"};
    for (std::size_t index = 0; index < kinds.size(); ++index) {
        if (index > 0) {
            text += index + 1 == kinds.size() ? " and " : ", ";
        }
        text += "its ";
        text += index < ordinals.size() ? ordinals.at(index) : "next";
        text += index == 0 ? " parameter as " : " as ";
        text += kinds.at(index);
    }
    return text;
}

// A verdict: what happened, how the function receives its parameters, and where the hints are.
template <typename Function>
std::string verdict(const std::string &whatHappened, const char *name, Function *function)
{
    return whatHappened + "\n" + howItReceives(name, function) + ". See HINTS.md.";
}

// Whether the function returns nothing (void).
template <typename Result, typename... Parameters>
constexpr bool returnsNothing([[maybe_unused]] Result (*function)(Parameters...))
{
    return std::is_void_v<Result>;
}

} // namespace exercise
