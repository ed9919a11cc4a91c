// Wrong: squareOf works out the right square, but keeps it in a static variable and returns a
// reference to const to it: the next call changes what an earlier call returned.
// The results test says: what it returned holds
// The kinds test says: squareOf returns a reference to const std::int32_t: it names
#include <cstdint>

const std::int32_t &squareOf(std::int32_t number)
{
    static std::int32_t square = 0;
    square = number * number;
    return square;
}
