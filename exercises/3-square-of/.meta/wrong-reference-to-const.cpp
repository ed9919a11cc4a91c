// Wrong: squareOf returns the right squares and leaves the caller's variable alone, but through
// a reference to const, which buys nothing for a value as cheap to copy as a 32-bit number
// (C++ Core Guidelines, F.16), and, unlike a copy, names a variable that something else could
// change while squareOf runs.
// The kinds test says: A copy costs no more, and is squareOf's own: nothing else can change it
#include <cstdint>

std::int32_t squareOf(const std::int32_t &number)
{
    return number * number;
}
