// Wrong: totalOf receives a reference to const, and adds each reading up by a const_cast that
// changes it and then puts it back: the readings come back as they were, but const readings may
// stand in read-only memory, where the first change crashes. The judge keeps them there.
// The results test says: wrote to them (through a const_cast, say), if only to put them back
#include <cstddef>
#include <cstdint>

#include "readings.hpp"

std::int64_t totalOf(const Readings &readings)
{
    std::int64_t total = 0;
    auto &values = const_cast<Readings &>(readings);
    for (std::size_t index = 0; index < readings.values().size(); ++index) {
        auto &value = const_cast<std::int32_t &>(values.values()[index]);
        const std::int32_t kept = value;
        value = 0;
        total += kept;
        value = kept;
    }
    return total;
}
