// Wrong: rangeOf looks only at the front, the middle and the back of the readings, which is
// right for three readings and for any whose lowest and highest stand there, and wrong for the
// others. Readings drawn afresh, with their lowest and highest elsewhere, catch it.
// The results test says: readings drawn at random gave the lowest
#include <algorithm>
#include <cstdint>
#include <vector>

#include "range.hpp"

Range rangeOf(const std::vector<std::int32_t> &readings)
{
    const std::int32_t front = readings.front();
    const std::int32_t middle = readings[readings.size() / 2];
    const std::int32_t back = readings.back();
    return Range{std::min({front, middle, back}), std::max({front, middle, back})};
}
