// Wrong: swapValues receives two copies, and swaps them; the caller's variables are left as they
// were.
// The results test says: receives both parameters as copies
// The kinds test says: receives both parameters as copies
#include <cstdint>

void swapValues(std::int32_t first, std::int32_t second)
{
    const std::int32_t kept = first;
    first = second;
    second = kept;
}
