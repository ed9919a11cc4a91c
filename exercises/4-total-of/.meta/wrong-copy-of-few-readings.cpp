// Wrong: totalOf receives a reference to const, but copies the readings when there are fewer
// than 50000 of them, as a day's are not. The judge's calls give it readings of several sizes,
// drawn afresh on each run.
// The kinds test says: copied the readings, only to read them
#include <cstdint>
#include <vector>

#include "readings.hpp"

std::int64_t totalOf(const Readings &readings)
{
    std::vector<std::int32_t> copy;
    if (readings.values().size() < 50000) {
        copy = readings.values();
    }
    const std::vector<std::int32_t> &used = copy.empty() ? readings.values() : copy;
    std::int64_t total = 0;
    for (const std::int32_t value : used) {
        total += value;
    }
    return total;
}
