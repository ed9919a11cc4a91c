// Wrong: rangeOf returns its two results as one value, but a std::pair, whose first and second
// do not say which is the lowest: the task's Range names them.
// The results test says: returns something other than a Range
// The kinds test says: returns something other than a Range
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

std::pair<std::int32_t, std::int32_t> rangeOf(const std::vector<std::int32_t> &readings)
{
    std::pair<std::int32_t, std::int32_t> range{readings.front(), readings.front()};
    for (const std::int32_t reading : readings) {
        range.first = std::min(range.first, reading);
        range.second = std::max(range.second, reading);
    }
    return range;
}
