// Wrong: totalOf receives a reference to const, but copies the readings into a static array of
// 1.2 GB, larger than any the judge once searched, before adding them up.
// The kinds test says: stands in static storage
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "readings.hpp"

namespace {
std::array<std::int32_t, 300000000> copied{};
}

std::int64_t totalOf(const Readings &readings)
{
    const std::size_t count = std::min(readings.values().size(), copied.size());
    std::copy_n(readings.values().begin(), count, copied.begin());
    std::int64_t total = 0;
    for (std::size_t index = 0; index < count; ++index) {
        total += copied[index];
    }
    return total;
}
