// Exercise 5: give back two results. README.md says what to do; HINTS.md helps.
#include <cstdint>
#include <vector>

// Range: the two results as one value, for a function that returns them. The
// stub does not use it, and "IWYU pragma: keep" tells the tools that check
// includes to leave this line all the same.
#include "range.hpp" // IWYU pragma: keep

// rangeOf gives the lowest and the highest of the readings, of which there is at least one.
// How it gives them back is yours to choose: the way below compiles, but is it the right one?
// The tests will tell.
void rangeOf(const std::vector<std::int32_t> &readings,   // what it is given
             std::int32_t &lowest, std::int32_t &highest) // its two results
{
    // Write the body here. The lines below only stop the compiler from warning that the
    // parameters are not used: delete them.
    static_cast<void>(readings);
    static_cast<void>(lowest);
    static_cast<void>(highest);
}
