// Wrong: totalOf receives a reference to const, but copies the readings into an array on the
// stack of a thread of its own, which it joins before returning. The thread's stack is given
// back to the system as the thread ends, and the judge searches it just before.
// The kinds test says: copied the readings, only to read them
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <thread>

#include "readings.hpp"

std::int64_t totalOf(const Readings &readings)
{
    std::int64_t total = 0;
    std::thread worker([&] {
        std::array<std::int32_t, 100000> copy{};
        const auto &values = readings.values();
        const std::size_t count = std::min(values.size(), copy.size());
        std::copy_n(values.begin(), count, copy.begin());
        for (std::size_t index = 0; index < count; ++index) {
            total += copy[index];
        }
    });
    worker.join();
    return total;
}
