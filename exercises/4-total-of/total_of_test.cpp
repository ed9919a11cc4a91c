// Exercise 4's tests: run them as README.md says. Those of Results check what totalOf does,
// those of Kinds how it receives its parameter: each suite is a score. Each failure says what
// happened, and how totalOf receives its parameter where that is the fault; HINTS.md says what
// to think about next.

// The learner's file, or another solution in its place for the repository's own checks. First,
// so that it must include what it uses.
#ifdef EXERCISE_SOLUTION
#include EXERCISE_SOLUTION
#else
#include "total_of.cpp" // NOLINT(bugprone-suspicious-include)
#endif

#include <cstddef>
#include <cstdint>
#include <numeric>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "../parameter_kind.hpp"
#include "readings.hpp"

namespace {

// A verdict on a failure that the way totalOf receives its parameter would cause.
std::string told(const std::string &whatHappened)
{
    return exercise::verdict(
        whatHappened, exercise::kindsOrBody("totalOf", totalOf, {exercise::referenceToConst}));
}

// A verdict on a failure of the body, whatever the parameter.
std::string toldOfTheBody(const std::string &whatHappened)
{
    return exercise::verdict(whatHappened, exercise::body("totalOf"));
}

// A day's readings, one a second: 1, 2, ..., 86400, whose total is too large for 32 bits.
std::vector<std::int32_t> aDay()
{
    std::vector<std::int32_t> values(std::size_t{86400});
    std::iota(values.begin(), values.end(), 1);
    return values;
}
constexpr std::int64_t aDaysTotal = std::int64_t{86400} * 86401 / 2;

TEST(Results, TotalsTheReadings)
{
    struct Total {
        const char *readings;
        std::vector<std::int32_t> values;
        std::int64_t total;
    };
    const std::vector<Total> cases{
        {"5, -3, 4", {5, -3, 4}, 6}, {"none", {}, 0}, {"1, 2, ..., 86400", aDay(), aDaysTotal}};
    for (const auto &[description, values, total] : cases) {
        // Not const: a totalOf that takes a reference to non-const must build, and be caught.
        Readings readings(values); // NOLINT(misc-const-correctness)
        const std::int64_t returned = totalOf(readings);
        if (returned != total) {
            FAIL() << toldOfTheBody(
                "totalOf(readings) with the readings " + std::string(description) + " returned " +
                std::to_string(returned) + ", not " + std::to_string(total) + ".");
        }
    }
}

TEST(Kinds, MakesNoCopy)
{
    Readings readings(aDay()); // NOLINT(misc-const-correctness): as above
    const int before = Readings::copiesMade();
    totalOf(readings);
    const int copies = Readings::copiesMade() - before;
    if (copies != 0) {
        const std::string whatHappened = "totalOf(readings) made " + std::to_string(copies) +
                                         (copies == 1 ? " copy" : " copies") +
                                         " of all 86400 readings, only to read them.";
        // Through a reference, the copies are the body's.
        const bool copied =
            exercise::kindOfParameter<0>(totalOf) == std::string_view(exercise::copy);
        FAIL() << (copied ? told(whatHappened) : toldOfTheBody(whatHappened));
    }
}

// Readings that a caller has made const, and readings made in the call itself (a temporary).
// Only a template leaves out the calls that the learner's choice would not build.
template <typename Function> constexpr bool takesConstReadingsAndATemporary(Function * /*total*/)
{
    return std::is_invocable_v<Function *, const Readings &> &&
           std::is_invocable_v<Function *, Readings &&>;
}

template <typename Function> void totalConstReadingsAndATemporary(Function *total)
{
    if constexpr (takesConstReadingsAndATemporary(static_cast<Function *>(nullptr))) {
        const Readings readings({5, -3, 4});
        const std::int64_t returned = total(readings);
        const std::int64_t fromATemporary = total(Readings({1, 2, 3}));
        if (returned != 6) {
            FAIL() << toldOfTheBody("totalOf(readings) with const readings 5, -3, 4 returned " +
                                    std::to_string(returned) + ", not 6.");
        }
        if (fromATemporary != 6) {
            FAIL() << toldOfTheBody("totalOf(Readings({1, 2, 3})) returned " +
                                    std::to_string(fromATemporary) + ", not 6.");
        }
    }
}

// Where the function can be given them: that it cannot is a fault of its kind, told below.
TEST(Results, TotalsConstReadingsAndATemporary)
{
    totalConstReadingsAndATemporary(totalOf);
}

TEST(Kinds, TakesConstReadingsAndATemporary)
{
    if (!takesConstReadingsAndATemporary(totalOf)) {
        FAIL() << told("totalOf cannot be given const readings, nor readings made in the call "
                       "itself, as in totalOf(Readings({1, 2, 3})): a function that only reads "
                       "its parameter must take both.");
    }
}

} // namespace
