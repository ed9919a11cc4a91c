// Wrong: totalOf adds the readings up in a std::int32_t, which a day's total overflows: C++
// leaves that undefined, and in practice the total comes out wrong.
// The results test says: Undefined behaviour, caught by the compiler's sanitizer
// Without sanitizers, the results test says: with the readings
#include <cstdint>

#include "readings.hpp"

std::int64_t totalOf(const Readings &readings)
{
    std::int32_t total = 0;
    for (const std::int32_t value : readings.values()) {
        total += value;
    }
    return total;
}
