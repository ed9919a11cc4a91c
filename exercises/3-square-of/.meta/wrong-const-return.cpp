// Wrong: squareOf returns a const std::int32_t, which gives the right squares, but const on a
// value returned promises nothing: the caller's copy is its own. The compiler warns of it too.
// The kinds test says: squareOf returns a const std::int32_t
// The compiler test says: return type
#include <cstdint>

const std::int32_t squareOf(std::int32_t number)
{
    return number * number;
}
