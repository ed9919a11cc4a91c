// Wrong: totalOf returns a double, which cannot hold every large total exactly, and copies all
// the readings it receives by reference to const.
// The kinds test says: a double, not the task's std::int64_t. And totalOf(readings) copied
#include <cstdint>
#include <vector>

#include "readings.hpp"

double totalOf(const Readings &readings)
{
    const auto copy = readings.values(); // NOLINT(performance-unnecessary-copy-initialization)
    std::int64_t total = 0;
    for (const std::int32_t value : copy) {
        total += value;
    }
    return static_cast<double>(total);
}
