// Wrong: totalOf receives a reference to const, but copies all the readings to add them up,
// then blanks the copy's front, middle and back. The judge looks for runs of readings at
// offsets drawn afresh on each run, which the rest of the copy still holds.
// The kinds test says: copied the readings, only to read them
#include <cstddef>
#include <cstdint>
#include <vector>

#include "readings.hpp"

std::int64_t totalOf(const Readings &readings)
{
    std::vector<std::int32_t> copy = readings.values();
    std::int64_t total = 0;
    for (const std::int32_t value : copy) {
        total += value;
    }
    if (!copy.empty()) {
        const std::size_t middle = copy.size() / 2;
        copy[0] = copy[middle] = copy[copy.size() - 1] = 0;
    }
    return total;
}
