// Wrong: rangeOf returns the right Range, but receives the readings as a copy, all of them
// copied for each call only to be read.
// The kinds test says: F.16
#include <algorithm>
#include <cstdint>
#include <vector>

#include "range.hpp"

Range rangeOf(std::vector<std::int32_t> readings)
{
    Range range{readings.front(), readings.front()};
    for (const std::int32_t reading : readings) {
        range.lowest = std::min(range.lowest, reading);
        range.highest = std::max(range.highest, reading);
    }
    return range;
}
