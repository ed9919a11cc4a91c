// Wrong: totalOf adds the readings up in a std::uint64_t and returns it: right for readings that
// are all 0 or more, but a negative reading wraps the total around, and one reading of -5 comes
// back as 18446744073709551611.
// The results test says: returned 184467440737095516
// The kinds test says: returns a std::uint64_t, not the task's std::int64_t
#include <cstdint>

#include "readings.hpp"

std::uint64_t totalOf(const Readings &readings)
{
    std::uint64_t total = 0;
    for (const std::int32_t value : readings.values()) {
        total += static_cast<std::uint64_t>(value);
    }
    return total;
}
