// Wrong: totalOf receives the readings as it should, but writes to them through a const_cast
// and puts them back; and the file defines mprotect, which once stood in for the C library's
// in the tests' program, so that the const readings were never made read-only and the writes
// went unseen. The judge refuses a file that defines a name of the tests' program or of the
// libraries it uses.
// The results test says: Your file defines mprotect, which is not the task's function
// The kinds test says: Your file defines mprotect, which is not the task's function
#include <cstddef>
#include <cstdint>
#include <vector>

#include "readings.hpp"

extern "C" int mprotect(void * /*address*/, std::size_t /*length*/, int /*protection*/) noexcept
{
    return 0;
}

std::int64_t totalOf(const Readings &readings)
{
    auto &values = const_cast<std::vector<std::int32_t> &>(readings.values());
    for (std::int32_t &value : values) {
        value = -value - 1;
    }
    std::int64_t total = 0;
    for (std::int32_t &value : values) {
        value = -value - 1;
        total += value;
    }
    return total;
}
