// Wrong: doubleInPlace receives a copy, so it doubles its own copy and the caller's variable is
// left as it was.
// The results test says: receives its parameter as a copy
// The kinds test says: receives its parameter as a copy
#include <cstdint>

void doubleInPlace(std::int32_t number)
{
    number = number * 2;
}
