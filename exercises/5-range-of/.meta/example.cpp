// Exercise 5's example solution: the two results returned as one Range, which the caller names
// at once (const Range range = rangeOf(readings);), and the readings received as a reference to
// const, as in exercise 4.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "range.hpp"

Range rangeOf(const std::vector<std::int32_t> &readings)
{
    Range range{readings.front(), readings.front()};
    for (const std::int32_t reading : readings) {
        range.lowest = std::min(range.lowest, reading);
        range.highest = std::max(range.highest, reading);
    }
    return range;
}
