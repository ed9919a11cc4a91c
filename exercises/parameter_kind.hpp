#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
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

// The same kind, said of several parameters, as "copies".
inline std::string plural(std::string_view kind)
{
    if (kind == copy) {
        return "copies";
    }
    if (kind == referenceToConst) {
        return "references to const";
    }
    if (kind == referenceToNonConst) {
        return "references to non-const";
    }
    return "references to temporaries (&&)";
}

// How the function receives its parameters, as "doubleInPlace receives its parameter as a
// copy", "swapValues receives both parameters as copies", or "swapValues receives its first
// parameter as a copy and its second as a reference to non-const".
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
    const auto sameKind = [&kinds](const char *kind) { return kind == kinds[0]; };
    if (std::all_of(kinds.begin(), kinds.end(), sameKind)) {
        return text + (kinds.size() == 2 ? "both parameters as " : "all its parameters as ") +
               plural(kinds[0]);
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

// What to look at for a failure that the way the function receives its parameters can cause:
// that way, unless it is the right one (`right`, a kind for each parameter); then the body.
template <typename Result, typename... Parameters>
std::string kindsOrBody(const char *name, Result (*function)(Parameters...),
                        const std::array<const char *, sizeof...(Parameters)> &right)
{
    const std::array<const char *, sizeof...(Parameters)> kinds{kindOf<Parameters>()...};
    if (kinds == right) {
        return std::string(kinds.size() == 1 ? "Its parameter is right"
                                             : "Its parameters are right") +
               ": look at the body of " + name;
    }
    return howItReceives(name, function);
}

// What to look at for a failure of the body, whatever the parameters.
inline std::string body(const char *name)
{
    return std::string("Look at the body of ") + name;
}

// A verdict: what happened, what to look at, where there is one, and where the hints are.
inline std::string verdict(const std::string &whatHappened, const std::string &lookAt = "")
{
    return whatHappened + (lookAt.empty() ? " " : "\n" + lookAt + ". ") + "See HINTS.md.";
}

// Whether the function returns nothing (void).
template <typename Result, typename... Parameters>
constexpr bool returnsNothing([[maybe_unused]] Result (*function)(Parameters...))
{
    return std::is_void_v<Result>;
}

} // namespace exercise
