// Wrong: totalOf returns the right totals, but receives a copy of the readings, all of them
// copied for each call only to be read.
// The kinds test says: copies all the readings
#include <cstdint>

#include "readings.hpp"

std::int64_t totalOf(Readings readings)
{
    std::int64_t total = 0;
    for (const std::int32_t value : readings.values()) {
        total += value;
    }
    return total;
}
