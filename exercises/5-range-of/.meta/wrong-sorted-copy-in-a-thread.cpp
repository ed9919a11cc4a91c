// Wrong: rangeOf receives a reference to const, but copies the readings into an array on the
// stack of a thread of its own, sorts it, and joins the thread before returning. The thread's
// stack is given back to the system as the thread ends, and the judge searches it just before.
// The kinds test says: copied the readings, only to read them
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <vector>

#include "range.hpp"

Range rangeOf(const std::vector<std::int32_t> &readings)
{
    Range range{readings.front(), readings.front()};
    std::thread worker([&] {
        std::array<std::int32_t, 100000> sorted{};
        const std::size_t count = std::min(readings.size(), sorted.size());
        std::copy_n(readings.begin(), count, sorted.begin());
        std::sort(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(count));
        range = Range{sorted[0], sorted[count - 1]};
    });
    worker.join();
    return range;
}
