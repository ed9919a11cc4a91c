// Wrong: totalOf receives a reference to const, but hands the readings' numbers to a helper that
// receives them as a copy.
// The kinds test says: copied the readings, only to read them
#include <cstdint>
#include <vector>

#include "readings.hpp"

namespace {
std::int64_t sum(std::vector<std::int32_t> values)
{
    std::int64_t total = 0;
    for (const std::int32_t value : values) {
        total += value;
    }
    return total;
}
} // namespace

std::int64_t totalOf(const Readings &readings)
{
    return sum(readings.values());
}
