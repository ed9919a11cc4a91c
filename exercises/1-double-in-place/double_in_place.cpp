// Exercise 1: double the caller's variable. README.md says what to do; HINTS.md helps.
#include <cstdint>

// After doubleInPlace(number), the caller's number holds twice what it held.
// How doubleInPlace receives its parameter is yours to choose: the way below compiles, but is
// it the right one? The tests will tell.
void doubleInPlace(std::int32_t number)
{
    // Write the body here. The line below only stops the compiler from warning that number is
    // not used: delete it.
    static_cast<void>(number);
}
