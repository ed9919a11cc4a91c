// Wrong: totalOf receives a copy of the readings, and adds them up in a std::int32_t, which a
// day's total overflows. The overflow is the body's, and the results verdict says it; the kinds
// verdict says only how totalOf receives, read off its signature.
// The results test says: Undefined behaviour, caught by the compiler's sanitizer
// Without sanitizers, the results test says: with the readings
// The kinds test says: totalOf receives its parameter as a copy: each call copies
#include <cstdint>

#include "readings.hpp"

std::int64_t totalOf(Readings readings)
{
    std::int32_t total = 0;
    for (const std::int32_t value : readings.values()) {
        total += value;
    }
    return total;
}
