// Wrong: rangeOf finds the lowest and the highest, but gives them back through two
// out-parameters, the C habit: the caller must make two variables first, and the call does not
// show that it changes them. Its results are right; how it gives them back is not.
// The kinds test says: F.20
#include <algorithm>
#include <cstdint>
#include <vector>

void rangeOf(const std::vector<std::int32_t> &readings, std::int32_t &lowest, std::int32_t &highest)
{
    lowest = readings.front();
    highest = readings.front();
    for (const std::int32_t reading : readings) {
        lowest = std::min(lowest, reading);
        highest = std::max(highest, reading);
    }
}
