// Wrong: swapValues receives its first variable by reference but the second as a copy, so only
// the caller's first variable changes.
// The results test says: its second as a copy
// The kinds test says: its second as a copy
#include <cstdint>

void swapValues(std::int32_t &first, std::int32_t second)
{
    const std::int32_t kept = first;
    first = second;
    second = kept;
}
