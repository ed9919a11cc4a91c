// Wrong: totalOf receives a reference to const, but copies the readings into a vector whose
// memory comes from a std::pmr pool of its own, over a static buffer, and not from new.
// The kinds test says: copied the readings, only to read them
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <vector>

#include "readings.hpp"

std::int64_t totalOf(const Readings &readings)
{
    static std::array<std::byte, 1 << 20> buffer{};
    std::pmr::monotonic_buffer_resource pool(buffer.data(), buffer.size(),
                                             std::pmr::null_memory_resource());
    const std::pmr::vector<std::int32_t> copied(readings.values().begin(), readings.values().end(),
                                                &pool);
    std::int64_t total = 0;
    for (const std::int32_t value : copied) {
        total += value;
    }
    return total;
}
