// Wrong: totalOf receives a reference to const, but copies the readings into a static array of
// its own, which no new asks for, before adding them up. The judge looks for the readings in the
// whole of the process's memory once the call has returned.
// The kinds test says: stands in static storage
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "readings.hpp"

std::int64_t totalOf(const Readings &readings)
{
    static std::array<std::int32_t, 100000> copied{};
    const std::size_t count = std::min(readings.values().size(), copied.size());
    std::copy_n(readings.values().begin(), count, copied.begin());
    std::int64_t total = 0;
    for (std::size_t index = 0; index < count; ++index) {
        total += copied[index];
    }
    return total;
}
