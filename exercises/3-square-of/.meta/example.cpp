// Exercise 3's example solution: a copy, as cheap as a reference for a 32-bit number, and the
// function's own to read.
#include <cstdint>

std::int32_t squareOf(std::int32_t number)
{
    return number * number;
}
