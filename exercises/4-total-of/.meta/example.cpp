// Exercise 4's example solution: a reference to const, which copies nothing, promises to change
// nothing, and so binds to const readings and to a temporary as well.
#include <cstdint>

#include "readings.hpp"

std::int64_t totalOf(const Readings &readings)
{
    std::int64_t total = 0;
    for (const std::int32_t value : readings.values()) {
        total += value;
    }
    return total;
}
