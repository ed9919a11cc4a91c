// Wrong: totalOf returns the right totals through a reference to const, and then empties the
// caller's readings through a const_cast, as if they were its own to change.
// The results test says: the readings have changed
#include <cstdint>

#include "readings.hpp"

std::int64_t totalOf(const Readings &readings)
{
    std::int64_t total = 0;
    for (const std::int32_t value : readings.values()) {
        total += value;
    }
    const_cast<Readings &>(readings) = Readings({});
    return total;
}
