// Wrong: totalOf receives a pointer to const, the C way: it copies nothing and changes nothing,
// but the caller must write totalOf(&readings), not as the task calls it, and could pass nullptr.
// The file compiles, and the verdict says so: only the tests' call of it does not.
// The results test says: would not: totalOf receives its parameter as a pointer to const
// The kinds test says: the caller must then write totalOf(&readings)
#include <cstdint>

#include "readings.hpp"

std::int64_t totalOf(const Readings *readings)
{
    std::int64_t total = 0;
    for (const std::int32_t value : readings->values()) {
        total += value;
    }
    return total;
}
