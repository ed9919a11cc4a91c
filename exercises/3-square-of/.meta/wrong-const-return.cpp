// Wrong: squareOf returns a const std::int32_t, which gives the right squares, but const on a
// value returned promises nothing: the caller's copy is its own. (The compiler warns of it
// too, but not here, where its warning is turned off, so that the kinds test alone says so.)
// The kinds test says: squareOf returns a const std::int32_t
#include <cstdint>

#ifdef __GNUC__
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wignored-qualifiers"
#endif
// NOLINTNEXTLINE(readability-const-return-type)
const std::int32_t squareOf(std::int32_t number)
{
    return number * number;
}
#ifdef __GNUC__
#pragma GCC diagnostic pop
#endif
