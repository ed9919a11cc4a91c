// Wrong: rangeOf receives a reference to const, but sorts a copy of the readings and reads the
// lowest and the highest off its ends: right results, and the caller's readings untouched, but
// all of them copied only to be read. The sorted copy stays in memory once it is freed.
// The kinds test says: in their order or sorted, stands in
#include <algorithm>
#include <cstdint>
#include <vector>

#include "range.hpp"

Range rangeOf(const std::vector<std::int32_t> &readings)
{
    std::vector<std::int32_t> sorted = readings;
    std::sort(sorted.begin(), sorted.end());
    return Range{sorted.front(), sorted.back()};
}
