// Exercise 2: swap two variables. README.md says what to do; HINTS.md helps.
#include <cstdint>

// After swapValues(a, b), the caller's a holds what b held, and b what a held.
// How swapValues receives its parameters is yours to choose: the way below compiles, but is it
// the right one? The tests will tell.
void swapValues(std::int32_t first, std::int32_t second)
{
    // Write the body here. The line below only stops the compiler from warning that the
    // parameters are not used: delete it.
    static_cast<void>(first + second);
}
