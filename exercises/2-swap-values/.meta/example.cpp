// Exercise 2's example solution: two references to non-const, and a variable of its own that
// keeps the first value while the second takes its place.
#include <cstdint>

void swapValues(std::int32_t &first, std::int32_t &second)
{
    const std::int32_t kept = first;
    first = second;
    second = kept;
}
