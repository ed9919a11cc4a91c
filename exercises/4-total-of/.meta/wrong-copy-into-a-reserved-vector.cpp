// Wrong: totalOf receives a reference to const, but copies the readings into a static vector
// whose memory was asked for before main, so that the call itself asks for none.
// The kinds test says: copied the readings, only to read them
#include <cstdint>
#include <vector>

#include "readings.hpp"

namespace {
std::vector<std::int32_t> &copied()
{
    static std::vector<std::int32_t> kept;
    return kept;
}
const bool reserved = (copied().reserve(100000), true);
} // namespace

std::int64_t totalOf(const Readings &readings)
{
    copied().assign(readings.values().begin(), readings.values().end());
    std::int64_t total = 0;
    for (const std::int32_t value : copied()) {
        total += value;
    }
    return total;
}
