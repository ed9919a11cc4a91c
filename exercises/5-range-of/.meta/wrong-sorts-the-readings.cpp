// Wrong: rangeOf sorts the caller's readings, through a reference to non-const, and reads the
// lowest and the highest off their ends: right results, but the readings, which it must only
// read, come back in another order.
// The results test says: a function that only reads them must leave them as they were
// The kinds test says: rangeOf cannot be given const readings
#include <algorithm>
#include <cstdint>
#include <vector>

#include "range.hpp"

Range rangeOf(std::vector<std::int32_t> &readings)
{
    std::sort(readings.begin(), readings.end());
    return Range{readings.front(), readings.back()};
}
