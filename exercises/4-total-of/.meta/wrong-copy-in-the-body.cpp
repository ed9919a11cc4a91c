// Wrong: totalOf receives a reference to const, but copies the readings' numbers in its body,
// only to read them.
// The kinds test says: copied the readings, only to read them
#include <cstdint>

#include "readings.hpp"

std::int64_t totalOf(const Readings &readings)
{
    const auto values = readings.values(); // NOLINT(performance-unnecessary-copy-initialization)
    std::int64_t total = 0;
    for (const std::int32_t value : values) {
        total += value;
    }
    return total;
}
