// Wrong: totalOf receives a reference to const, but copies the readings into 2 GiB of memory
// that it maps itself (and never unmaps) before adding them up. The judge searches every
// writable mapping, however large, but the sanitizer's shadow.
// The kinds test says: copied the readings, only to read them
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <sys/mman.h>

#include "readings.hpp"

std::int64_t totalOf(const Readings &readings)
{
    const auto &values = readings.values();
    void *mapped = mmap(nullptr, std::size_t{2} << 30, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    auto *copy = static_cast<std::int32_t *>(mapped);
    if (!values.empty()) {
        std::memcpy(copy, values.data(), values.size() * sizeof(std::int32_t));
    }
    std::int64_t total = 0;
    for (std::size_t index = 0; index < values.size(); ++index) {
        total += copy[index];
    }
    return total;
}
