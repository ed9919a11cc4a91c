// Wrong: totalOf returns the right totals, through a reference to const volatile Readings, which
// copies nothing; but volatile says that something outside the program may change the readings
// at any moment, and no temporary can be given to it.
// The kinds test says: receives its parameter as a reference to const volatile: volatile says
#include <cstdint>

#include "readings.hpp"

std::int64_t totalOf(const volatile Readings &readings)
{
    std::int64_t total = 0;
    for (const std::int32_t value : const_cast<const Readings &>(readings).values()) {
        total += value;
    }
    return total;
}
