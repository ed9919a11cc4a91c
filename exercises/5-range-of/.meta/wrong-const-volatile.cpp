// Wrong: rangeOf returns the right Range, through a reference to const volatile readings, which
// copies nothing; but volatile says that something outside the program may change them at any
// moment, and no temporary can be given to it.
// The kinds test says: rangeOf receives its parameter as a reference to const volatile
#include <algorithm>
#include <cstdint>
#include <vector>

#include "range.hpp"

Range rangeOf(const volatile std::vector<std::int32_t> &volatileReadings)
{
    const auto &readings = const_cast<const std::vector<std::int32_t> &>(volatileReadings);
    Range range{readings.front(), readings.front()};
    for (const std::int32_t reading : readings) {
        range.lowest = std::min(range.lowest, reading);
        range.highest = std::max(range.highest, reading);
    }
    return range;
}
