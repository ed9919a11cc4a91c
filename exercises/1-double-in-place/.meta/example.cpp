// Exercise 1's example solution: a reference to non-const, through which the function writes
// into the caller's own variable.
#include <cstdint>

void doubleInPlace(std::int32_t &number)
{
    number *= 2;
}
