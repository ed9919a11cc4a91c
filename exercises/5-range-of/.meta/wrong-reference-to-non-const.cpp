// Wrong: rangeOf returns the right Range, and copies nothing, but through a reference to
// non-const, which cannot be given const readings, and could change readings that it only needs
// to read. Its results are right, as they are in exercises 3 and 4 for the same choice: the
// tests call it on readings that the caller may change, as the task does.
// The kinds test says: rangeOf cannot be given const readings
#include <algorithm>
#include <cstdint>
#include <vector>

#include "range.hpp"

Range rangeOf(std::vector<std::int32_t> &readings)
{
    Range range{readings.front(), readings.front()};
    for (const std::int32_t reading : readings) {
        range.lowest = std::min(range.lowest, reading);
        range.highest = std::max(range.highest, reading);
    }
    return range;
}
