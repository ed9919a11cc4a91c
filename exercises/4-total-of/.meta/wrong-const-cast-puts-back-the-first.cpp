// Wrong: totalOf casts const away from the readings, writes 0 over the first and puts it back,
// before adding them up: the readings are as they were once it returns, but a function given
// them to read must not write to them. The judge keeps every one of them in read-only memory
// during the call, the first too.
// The results test says: wrote to them (through a const_cast, say)
#include <cstdint>
#include <vector>

#include "readings.hpp"

std::int64_t totalOf(const Readings &readings)
{
    auto &values = const_cast<std::vector<std::int32_t> &>(readings.values());
    if (!values.empty()) {
        const std::int32_t kept = values[0];
        values[0] = 0;
        values[0] = kept;
    }
    std::int64_t total = 0;
    for (const std::int32_t value : values) {
        total += value;
    }
    return total;
}
