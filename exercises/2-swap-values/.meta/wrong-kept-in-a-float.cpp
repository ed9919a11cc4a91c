// Wrong: swapValues keeps the first value in a float, which holds every whole number up to
// 16777216 exactly, and not 16777217, which comes back as 16777216. The casts
// silence the compiler's warning of that, not the fault.
// The results test says: b holds 16777216
#include <cstdint>

void swapValues(std::int32_t &first, std::int32_t &second)
{
    const auto kept = static_cast<float>(first);
    first = second;
    second = static_cast<std::int32_t>(kept);
}
