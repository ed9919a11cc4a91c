// Wrong: squareOf returns the right squares, but receives a reference to non-const and squares
// the caller's variable on the way, as squareByRef does in src/square_demo.cpp.
// The results test says: it must leave it as it was
// The kinds test says: a reference to non-const: through it
#include <cstdint>

std::int32_t squareOf(std::int32_t &number)
{
    number *= number;
    return number;
}
