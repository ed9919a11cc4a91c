// Wrong: totalOf receives a reference to const, but copies the readings into an array on its own
// stack before adding them up: nothing is asked of new, and the array is gone once it returns,
// but what it held is still there, below the caller's stack.
// The kinds test says: stands in the stack
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "readings.hpp"

std::int64_t totalOf(const Readings &readings)
{
    std::array<std::int32_t, 100000> copied{};
    const std::size_t count = std::min(readings.values().size(), copied.size());
    std::copy_n(readings.values().begin(), count, copied.begin());
    std::int64_t total = 0;
    for (std::size_t index = 0; index < count; ++index) {
        total += copied[index];
    }
    return total;
}
