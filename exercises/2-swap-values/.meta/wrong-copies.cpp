// Wrong: swapValues receives two copies, and swaps them; the caller's variables are left as they
// were.
// The test says: receives its first parameter as a copy and its second as a copy
#include <cstdint>

void swapValues(std::int32_t first, std::int32_t second)
{
    const std::int32_t kept = first;
    first = second;
    second = kept;
}
