// Wrong: totalOf counts one reading too many, and reads past the end of the vector, where
// nothing of the readings is: what it finds there is undefined.
// The results test says: used memory that is not its own
// The kinds test says: could not see whether totalOf copies the readings
// Without sanitizers, the kinds test passes.
// Without sanitizers, the results test says: used memory that is not its own
#include <cstddef>
#include <cstdint>

#include "readings.hpp"

std::int64_t totalOf(const Readings &readings)
{
    std::int64_t total = 0;
    // Through data(), which no library checks, as a checked operator[] would stop it first.
    for (std::size_t index = 0; index <= readings.values().size(); ++index) {
        total += readings.values().data()[index]; // NOLINT(readability-simplify-subscript-expr)
    }
    return total;
}
