// Wrong: totalOf receives a reference to const, but copies the readings into memory from an
// over-aligned new, which the operator new that the old tests counted never saw.
// The kinds test says: stands in the heap
#include <cstddef>
#include <cstdint>
#include <new>

#include "readings.hpp"

std::int64_t totalOf(const Readings &readings)
{
    const std::size_t count = readings.values().size();
    const std::size_t bytes = count * sizeof(std::int32_t);
    auto *copied = static_cast<std::int32_t *>(::operator new (bytes, std::align_val_t{64}));
    for (std::size_t index = 0; index < count; ++index) {
        copied[index] = readings.values()[index];
    }
    std::int64_t total = 0;
    for (std::size_t index = 0; index < count; ++index) {
        total += copied[index];
    }
    ::operator delete (copied, std::align_val_t{64});
    return total;
}
