// Wrong: swapValues keeps references to the variables of its first call, in static variables,
// and swaps those ever after: right on the first call only. Once they are gone, it writes where
// nothing is.
// The results test says: Each call must swap the variables it is given
#include <cstdint>

void swapValues(std::int32_t &first, std::int32_t &second)
{
    static std::int32_t &a = first;
    static std::int32_t &b = second;
    const std::int32_t kept = a;
    a = b;
    b = kept;
}
