// Wrong: squareOf keeps each square it has worked out in a table, by the number's lowest 8
// bits, and returns what it kept for a number that it has seen: after squareOf(3), squareOf(259)
// returns 9. Numbers chosen afresh on each run, some differing only above their lowest bits,
// catch it.
// The results test says: returned
// Without sanitizers, the results test says: returned
#include <array>
#include <cstdint>

std::int32_t squareOf(std::int32_t number)
{
    static std::array<std::int32_t, 256> squares{};
    static std::array<bool, 256> known{};
    const auto slot = static_cast<std::uint8_t>(number);
    if (!known[slot]) {
        squares[slot] = number * number;
        known[slot] = true;
    }
    return squares[slot];
}
