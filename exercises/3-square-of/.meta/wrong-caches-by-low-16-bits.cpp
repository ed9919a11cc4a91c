// Wrong: squareOf keeps each square it has worked out in a table of 65536, by the number's
// lowest 16 bits, and returns what it kept for a number that it has seen: after
// squareOf(20000), squareOf(-45536) returns 400000000. A number, and one 65536 below it, both
// drawn afresh on each run, catch it.
// The results test says: returned
// Without sanitizers, the results test says: returned
#include <array>
#include <cstdint>

std::int32_t squareOf(std::int32_t number)
{
    static std::array<std::int32_t, 65536> squares{};
    static std::array<bool, 65536> known{};
    const auto slot = static_cast<std::uint16_t>(number);
    if (!known[slot]) {
        squares[slot] = number * number;
        known[slot] = true;
    }
    return squares[slot];
}
