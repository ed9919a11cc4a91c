// Exercise 4's tests: run them as README.md says. Those of Results check what totalOf does,
// those of Kinds how it receives its parameter: each suite is a score. Each failure says what
// happened, and how totalOf receives its parameter where that is the fault; HINTS.md says what
// to think about next. The learner's file is compiled apart from these tests, by
// total_of_probe.cpp, which hands them its totalOf.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <numeric>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "../parameter_kind.hpp"
#include "readings.hpp"
#include "total_of_probe.hpp"

// The memory that the program asks for with new, counted, so that a copy of the readings into
// memory that the call asks for is seen however it is made: a copy of the Readings, of its
// vector, or of the numbers into a container of the function's own. (Readings counts only
// copies of itself.) A copy into memory that the call does not ask for with new is not seen: an
// array of the function's own (static, or a local variable), memory from std::malloc, or a
// static container that an earlier call made large enough.
namespace {
std::size_t allocated = 0;
} // namespace

void *operator new(std::size_t size)
{
    allocated += size;
    if (void *memory = std::malloc(size == 0 ? 1 : size)) { // NOLINT(*-no-malloc,*-owning-memory)
        return memory;
    }
    throw std::bad_alloc();
}
void *operator new[](std::size_t size)
{
    return operator new(size);
}
void operator delete(void *memory) noexcept
{
    std::free(memory); // NOLINT(*-no-malloc,*-owning-memory)
}
void operator delete[](void *memory) noexcept
{
    operator delete(memory);
}
void operator delete(void *memory, std::size_t /*size*/) noexcept
{
    operator delete(memory);
}
void operator delete[](void *memory, std::size_t /*size*/) noexcept
{
    operator delete(memory);
}

namespace {

using exercise::probe;
constexpr const char *name = "totalOf";

// A reference to const Readings, which copies nothing, promises to change nothing, and so
// takes const readings and a temporary as well.
bool rightWay()
{
    return exercise::receives<Readings>(probe.found, {exercise::referenceToConst});
}

// A verdict on a failure that the way totalOf receives its parameter would cause.
std::string told(const std::string &whatHappened)
{
    return exercise::verdict(whatHappened, exercise::kindsOrBody(name, probe.found, rightWay()));
}

// A verdict on a failure of the body, whatever the parameter.
std::string toldOfTheBody(const std::string &whatHappened)
{
    return exercise::verdict(whatHappened, exercise::body(name));
}

// What totalOf returned, said as "returned 0", or "returns nothing".
std::string gave(const exercise::Called<std::int64_t> &returned)
{
    return returned.returned ? "returned " + std::to_string(returned.value) : "returns nothing";
}

// A day's readings, one a second: 1, 2, ..., 86400, whose total is too large for 32 bits.
std::vector<std::int32_t> aDay()
{
    std::vector<std::int32_t> values(std::size_t{86400});
    std::iota(values.begin(), values.end(), 1);
    return values;
}
constexpr std::int64_t aDaysTotal = std::int64_t{86400} * 86401 / 2;
constexpr std::size_t aDaysBytes = sizeof(std::int32_t) * 86400;

// Where totalOf(readings) does not build, the other tests of Results pass it by, and this one
// says why.
TEST(Results, CanBeCalledOnReadings)
{
    if (!probe.onReadings.builds) {
        FAIL() << exercise::callDoesNotCompile("totalOf(readings), for Readings readings", name,
                                               probe.found);
    }
}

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
        Readings readings(values);
        const exercise::Called<std::int64_t> returned = probe.onReadings(readings);
        if (probe.onReadings.builds && (!returned.returned || returned.value != total)) {
            FAIL() << toldOfTheBody("totalOf(readings) with the readings " +
                                    std::string(description) + " " + gave(returned) + ", not " +
                                    std::to_string(total) + ".");
        }
    }
}

// Where totalOf can be given them: where it cannot, that is its parameter's kind, for Kinds.
TEST(Results, TotalsConstReadingsAndATemporary)
{
    const Readings readings({5, -3, 4});
    const exercise::Called<std::int64_t> ofTheConst = probe.onConstReadings(readings);
    if (probe.onConstReadings.builds && (!ofTheConst.returned || ofTheConst.value != 6)) {
        FAIL() << toldOfTheBody("totalOf(readings) with const readings 5, -3, 4 " +
                                gave(ofTheConst) + ", not 6.");
    }
    const exercise::Called<std::int64_t> ofATemporary = probe.onATemporary(Readings({1, 2, 3}));
    if (probe.onATemporary.builds && (!ofATemporary.returned || ofATemporary.value != 6)) {
        FAIL() << toldOfTheBody("totalOf(Readings({1, 2, 3})) " + gave(ofATemporary) + ", not 6.");
    }
}

// A copy of its own: one made by the body, which a parameter that is itself a copy does not
// count here (given readings that the call may move from, it makes none); that is for Kinds.
TEST(Results, MakesNoCopyOfItsOwn)
{
    Readings readings(aDay());
    const int copiesBefore = Readings::copiesMade();
    const std::size_t allocatedBefore = allocated;
    if (probe.onATemporary.builds) {
        probe.onATemporary(std::move(readings));
    } else {
        probe.onReadings(readings);
    }
    const int copies = Readings::copiesMade() - copiesBefore;
    const std::size_t bytes = allocated - allocatedBefore;
    if (copies > 0) {
        FAIL() << toldOfTheBody("totalOf(readings) made " + std::to_string(copies) +
                                (copies == 1 ? " copy" : " copies") +
                                " of all 86400 readings, only to read them.");
    }
    if (bytes >= aDaysBytes) {
        FAIL() << toldOfTheBody("totalOf(readings) made a copy of the readings: it asked for " +
                                std::to_string(bytes) +
                                " bytes of memory, as a copy of 86400 "
                                "readings does (" +
                                std::to_string(aDaysBytes) + "), only to read them.");
    }
    if (bytes > 0) {
        FAIL() << toldOfTheBody("totalOf(readings) asked for " + std::to_string(bytes) +
                                " bytes of memory, to copy something of the readings? It needs "
                                "none to read them.");
    }
}

TEST(Results, LeavesTheReadingsAsTheyWere)
{
    Readings readings(aDay());
    probe.onReadings(readings);
    if (readings.values() != aDay()) {
        FAIL() << told("After totalOf(readings) with the readings 1, 2, ..., 86400, the "
                       "readings have changed (they hold " +
                       std::to_string(readings.values().size()) +
                       " numbers): a function that only reads them must leave them as they "
                       "were.");
    }
}

TEST(Kinds, ReceivesTheReadingsWithoutCopyingThem)
{
    if (rightWay()) {
        return;
    }
    const exercise::Found &found = probe.found;
    const std::string notTheTasks =
        exercise::notTheTasksParameters<Readings>(name, found, "one Readings");
    if (!notTheTasks.empty()) {
        FAIL() << exercise::verdict(notTheTasks);
    }
    const std::string how = exercise::howItReceives(name, found);
    const std::string_view kind = found.kinds[0];
    // Said of the kind, without a call: what the body does (an overflow, say) is for Results.
    if (kind == exercise::copy) {
        FAIL() << exercise::verdict(how + ": each call copies all the readings, 86400 "
                                          "numbers for a day's, only to read them.");
    }
    if (kind == exercise::referenceToNonConst) {
        FAIL() << exercise::verdict(how + ": totalOf cannot be given const readings, nor "
                                          "readings made in the call itself, as in "
                                          "totalOf(Readings({1, 2, 3})), and it could change "
                                          "readings that it only needs to read.");
    }
    if (kind == exercise::rvalueReference) {
        FAIL() << exercise::verdict(how + ", which cannot be given the caller's readings, only "
                                          "readings made in the call itself.");
    }
    FAIL() << exercise::verdict(how + ": the caller must then write totalOf(&readings), and "
                                      "could pass nullptr, the address of nothing. A reference "
                                      "to const names the caller's readings itself.");
}

} // namespace
