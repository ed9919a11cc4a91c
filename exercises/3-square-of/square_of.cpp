// Exercise 3: return a square. README.md says what to do; HINTS.md helps.
#include <cstdint>

// squareOf(number) returns number times number, and leaves the caller's number as it was.
// How squareOf receives its parameter is yours to choose: the way below compiles, but is it the
// right one? The tests will tell.
std::int32_t squareOf(std::int32_t &number)
{
    // Write the body here. The line below only stops the compiler from warning that number is
    // not used: delete it, and the return below too.
    static_cast<void>(number);
    return 0;
}
