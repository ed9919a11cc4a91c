// Wrong: rangeOf starts the lowest and the highest at 0, not at a reading, so readings that are
// all above 0 have a lowest of 0, which is none of them.
// The results test says: with the one reading
#include <algorithm>
#include <cstdint>
#include <vector>

#include "range.hpp"

Range rangeOf(const std::vector<std::int32_t> &readings)
{
    Range range{0, 0};
    for (const std::int32_t reading : readings) {
        range.lowest = std::min(range.lowest, reading);
        range.highest = std::max(range.highest, reading);
    }
    return range;
}
