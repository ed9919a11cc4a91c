// Wrong: totalOf returns a long long, not the task's std::int64_t, and copies all the readings
// it receives by reference to const. The kinds test says both, in one block.
// The kinds test says: a long long, not the task's std::int64_t. And totalOf(readings) copied
#include <cstdint>
#include <vector>

#include "readings.hpp"

long long totalOf(const Readings &readings)
{
    const auto copy = readings.values(); // NOLINT(performance-unnecessary-copy-initialization)
    long long total = 0;
    for (const std::int32_t value : copy) {
        total += value;
    }
    return total;
}
