#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

// How a function receives its parameters, read off its type, for the lesson's tests (the
// exercises' judge reads it from the compiler's debug information instead). A name cannot be a
// template's argument, so the file that declares the name hands it over in a lambda of its own,
// which find() then asks what the name stands for:
//
//     [](auto tag) -> decltype(exercise::named(tag, name)) { return exercise::named(tag, name); }
//
// The name may stand for one function, for several (two functions of one name, or a function
// template: no one type to read), or for an object (a lambda, say); whichever it is, this
// builds, and the tests, when they run, say which they found.

namespace exercise {

inline constexpr const char *copy = "a copy";
inline constexpr const char *referenceToConst = "a reference to const";
inline constexpr const char *referenceToNonConst = "a reference to non-const";
inline constexpr const char *rvalueReference = "a reference to a temporary (&&)";
inline constexpr const char *pointer = "a pointer";
inline constexpr const char *pointerToConst = "a pointer to const";

template <typename Parameter> constexpr const char *kindOf()
{
    if constexpr (std::is_pointer_v<Parameter>) {
        return std::is_const_v<std::remove_pointer_t<Parameter>> ? pointerToConst : pointer;
    } else if constexpr (!std::is_reference_v<Parameter>) {
        return copy;
    } else if constexpr (std::is_rvalue_reference_v<Parameter>) {
        return rvalueReference;
    } else if constexpr (std::is_const_v<std::remove_reference_t<Parameter>>) {
        return referenceToConst;
    } else {
        return referenceToNonConst;
    }
}

// The name, as itself: a reference to the one function it names, or to the object. Where it
// names several functions, no Named can be deduced, and the lambda above does not build for
// the tag: find() tells that apart without an error.
struct Tag {};
template <typename Named> Named &&named(Tag /*tag*/, Named &&name)
{
    return static_cast<Named &&>(name);
}

// What a name stands for and, where it is one function, how that receives each parameter (the
// first four) and what it returns. A type is what the parameter is a copy of, or refers or
// points to, without const; the result's is without a reference.
struct Found {
    enum class What { function, object, several };
    What what = What::several;
    std::size_t count = 0;
    std::array<const char *, 4> kinds{};
    std::array<const std::type_info *, 4> types{};
    const std::type_info *result = nullptr;
    bool resultIsReference = false;
};

inline bool isOneFunction(const Found &found)
{
    return found.what == Found::What::function;
}

template <typename Function> struct Signature {
    // A function of a type not read here, such as one with C's "...": as good as several.
    static Found found() { return {}; }
};
template <typename Result, typename... Parameters> struct Signature<Result(Parameters...)> {
    static Found found()
    {
        Found found;
        found.what = Found::What::function;
        found.count = sizeof...(Parameters);
        const std::array<const char *, sizeof...(Parameters)> kinds{kindOf<Parameters>()...};
        const std::array<const std::type_info *, sizeof...(Parameters)> types{
            &typeid(std::remove_pointer_t<std::remove_reference_t<Parameters>>)...};
        for (std::size_t index = 0; index < std::min(kinds.size(), found.kinds.size()); ++index) {
            found.kinds.at(index) = kinds.at(index);
            found.types.at(index) = types.at(index);
        }
        found.result = &typeid(std::remove_reference_t<Result>);
        found.resultIsReference = std::is_reference_v<Result>;
        return found;
    }
};
template <typename Result, typename... Parameters>
struct Signature<Result(Parameters...) noexcept> : Signature<Result(Parameters...)> {
};

// What the name in the lambda `name` (as above) stands for.
template <typename Name> Found find(const Name & /*name*/)
{
    if constexpr (!std::is_invocable_v<const Name &, Tag>) {
        return {};
    } else {
        using Named = std::remove_reference_t<std::invoke_result_t<const Name &, Tag>>;
        if constexpr (std::is_function_v<Named>) {
            return Signature<Named>::found();
        } else {
            Found found;
            found.what = Found::What::object;
            return found;
        }
    }
}

// Whether the one function takes parameters of these types, whatever their kinds.
template <typename... Types> bool takes(const Found &found)
{
    const std::array<const std::type_info *, sizeof...(Types)> types{&typeid(Types)...};
    return isOneFunction(found) && found.count == sizeof...(Types) &&
           std::equal(types.begin(), types.end(), found.types.begin(),
                      [](const std::type_info *type, const std::type_info *itsType) {
                          return *type == *itsType;
                      });
}

// Whether the one function receives its parameters exactly so: these kinds, of these types.
template <typename... Types>
bool receives(const Found &found, const std::array<const char *, sizeof...(Types)> &kinds)
{
    return takes<Types...>(found) &&
           std::equal(
               kinds.begin(), kinds.end(), found.kinds.begin(),
               [](std::string_view kind, std::string_view itsKind) { return kind == itsKind; });
}

// Whether the one function returns a Result (not a reference to one).
template <typename Result> bool returns(const Found &found)
{
    return isOneFunction(found) && *found.result == typeid(Result) && !found.resultIsReference;
}

// Whether it takes parameters of these types, and returns a Result.
template <typename Result, typename... Types> bool takesAndReturns(const Found &found)
{
    return takes<Types...>(found) && returns<Result>(found);
}

// The same kind, said of several parameters, as "copies".
inline std::string plural(std::string_view kind)
{
    if (kind == copy) {
        return "copies";
    }
    if (kind == rvalueReference) {
        return "references to temporaries (&&)";
    }
    // "a reference to const" is "references to const", "a pointer" "pointers".
    const std::string_view article = "a ";
    const std::size_t space = kind.find(' ', article.size());
    const std::string_view noun = kind.substr(article.size(), space - article.size());
    return std::string(noun) + "s" + std::string(kind.substr(std::min(space, kind.size())));
}

// What the name stands for, where that is not one function: "swapValues stands for more than
// one function...", or "is an object...". Empty for one function.
inline std::string whatItIs(const char *name, const Found &found)
{
    switch (found.what) {
    case Found::What::several:
        return std::string(name) +
               " stands for more than one function: two functions of one name, or a function "
               "template, whose parameters the tests cannot read. Write one function, as the "
               "stub does";
    case Found::What::object:
        return std::string(name) +
               " is an object (a lambda, say), not a function. Write it as a function, as the "
               "stub does";
    case Found::What::function:
        break;
    }
    return "";
}

// How the function receives its parameters, as "doubleInPlace receives its parameter as a
// copy", "swapValues receives both parameters as copies", or "swapValues receives its first
// parameter as a copy, and its second as a reference to non-const"; or what it is, where it is
// not one function.
inline std::string howItReceives(const char *name, const Found &found)
{
    if (!isOneFunction(found)) {
        return whatItIs(name, found);
    }
    std::string text = std::string(name) + " receives ";
    const std::size_t count = std::min(found.count, found.kinds.size());
    if (count == 0) {
        return text + "no parameter";
    }
    if (count == 1) {
        return text + "its parameter as " + found.kinds[0];
    }
    const auto sameKind = [&found](const char *kind) {
        return std::string_view(kind) == found.kinds[0];
    };
    if (std::all_of(found.kinds.begin(), found.kinds.begin() + static_cast<std::ptrdiff_t>(count),
                    sameKind)) {
        return text + (count == 2 ? "both parameters as " : "all its parameters as ") +
               plural(found.kinds[0]);
    }
    // Runs of one kind said together: "its first parameter as a reference to const, and its
    // second and third as references to non-const".
    constexpr std::array<const char *, 4> ordinals{"first", "second", "third", "fourth"};
    for (std::size_t start = 0; start < count;) {
        std::size_t end = start + 1;
        while (end < count && std::string_view(found.kinds.at(end)) == found.kinds.at(start)) {
            ++end;
        }
        text += start == 0 ? "its " : end == count ? ", and its " : ", its ";
        text += ordinals.at(start);
        if (end - start > 1) {
            text += end - start == 2 ? " and " : " to ";
            text += ordinals.at(end - 1);
        }
        text += start == 0 ? (end - start > 1 ? " parameters as " : " parameter as ") : " as ";
        text += end - start > 1 ? plural(found.kinds.at(start)) : found.kinds.at(start);
        start = end;
    }
    return text;
}

// What to look at for a failure of the body, whatever the parameters.
inline std::string body(const char *name)
{
    return std::string("Look at the body of ") + name;
}

// Why the kinds of the parameters cannot be judged: the name is not one function, or that one
// does not take the parameters that the task gives it (`given`, as "one std::int32_t
// variable"). Empty where it does.
template <typename... Types>
std::string notTheTasksParameters(const char *name, const Found &found, const char *given)
{
    if (!isOneFunction(found)) {
        return whatItIs(name, found) + ".";
    }
    if (!takes<Types...>(found)) {
        return howItReceives(name, found) + ", but the task gives it " + given + ".";
    }
    return "";
}

// What to look at for a failure that the way the function receives its parameters can cause:
// that way, unless it is the right one (`rightWay`); then the body.
inline std::string kindsOrBody(const char *name, const Found &found, bool rightWay)
{
    if (rightWay) {
        return std::string(found.count == 1 ? "Its parameter is right"
                                            : "Its parameters are right") +
               ": look at the body of " + name;
    }
    return howItReceives(name, found);
}

// A verdict: what happened, what to look at, where there is one, and where the hints are.
inline std::string verdict(const std::string &whatHappened, const std::string &lookAt = "")
{
    return whatHappened + (lookAt.empty() ? " " : "\n" + lookAt + ". ") + "See HINTS.md.";
}

// Why the tests' call of the function, as the task writes it (`call`, as "doubleInPlace(number),
// for a std::int32_t variable number"), does not compile. The learner's file does, on its own:
// the build passed, so the verdict says so, and that the fault is how the function receives.
inline std::string callDoesNotCompile(const std::string &call, const char *name, const Found &found)
{
    return verdict("Your file compiles, but the tests' call " + call +
                   ", would not: " + howItReceives(name, found) + ".");
}

// What a call of the learner's function gave: what it returned, where that converts to Result
// (Nothing, where the tests need no value).
struct Nothing {};
template <typename Result> struct Called {
    bool returned = false;
    Result value{};
};

// A call, through the lambda that calls the learner's function (the file that declares it
// writes it, as for find()), kept here for the plain function in a Caller.
template <typename Call> inline std::optional<Call> kept;

template <typename Result, typename Call, typename... Arguments>
Called<Result> callKept(Arguments... arguments)
{
    Called<Result> called;
    if constexpr (std::is_invocable_v<const Call &, Arguments...>) {
        const Call &call = *kept<Call>;
        using Returned = std::invoke_result_t<const Call &, Arguments...>;
        if constexpr (std::is_convertible_v<Returned, Result>) {
            called.value = static_cast<Result>(call(static_cast<Arguments>(arguments)...));
            called.returned = true;
        } else {
            call(static_cast<Arguments>(arguments)...);
        }
    }
    return called;
}

// The learner's function, called on these arguments by tests that cannot see it, through the
// lambda `call` that forwards its arguments to it: whether that builds, whether it then returns
// something (not void), and something that converts to Result, and the call, which does nothing
// where it does not build.
template <typename Result, typename... Arguments> struct Caller {
    bool builds = false;
    bool returnsSomething = false;
    bool returnsResult = false;
    Called<Result> (*call)(Arguments...) = nullptr;

    template <typename Call>
    explicit Caller(const Call &lambda) : call(&callKept<Result, Call, Arguments...>)
    {
        kept<Call>.emplace(lambda);
        if constexpr (std::is_invocable_v<const Call &, Arguments...>) {
            builds = true;
            using Returned = std::invoke_result_t<const Call &, Arguments...>;
            returnsSomething = !std::is_void_v<Returned>;
            returnsResult = std::is_convertible_v<Returned, Result>;
        }
    }

    Called<Result> operator()(Arguments... arguments) const
    {
        return call(static_cast<Arguments>(arguments)...);
    }
};

} // namespace exercise
