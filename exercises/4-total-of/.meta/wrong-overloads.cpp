// Wrong: totalOf gives the right totals, but as two functions of one name, one for readings that
// may change and one for const readings: the second alone would do for both.
// The kinds test says: totalOf stands for more than one function
// The results test says: totalOf stands for more than one function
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

std::int64_t totalOf(Readings &readings)
{
    return totalOf(static_cast<const Readings &>(readings));
}
