// Wrong: totalOf returns the right totals and copies nothing, but through a reference to
// non-const, which cannot be given const readings nor a temporary, and could change readings
// that it only needs to read.
// The kinds test says: cannot be given const readings
#include <cstdint>

#include "readings.hpp"

std::int64_t totalOf(Readings &readings)
{
    std::int64_t total = 0;
    for (const std::int32_t value : readings.values()) {
        total += value;
    }
    return total;
}
