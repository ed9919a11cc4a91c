// Exercise 4: total a large object without copying it. README.md says what to do; HINTS.md
// helps.
#include <cstdint>

#include "readings.hpp"

// totalOf(readings) returns the sum of all the readings.
// How totalOf receives its parameter is yours to choose: the way below compiles, but is it the
// right one? The tests will tell.
std::int64_t totalOf(Readings readings)
{
    // Write the body here. The line below only stops the compiler from warning that readings is
    // not used: delete it, and the return below too.
    static_cast<void>(readings);
    return 0;
}
