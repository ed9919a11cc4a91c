// Wrong: doubleInPlace returns the right double, but of a copy: the caller's variable, which the
// task asks to double, is left as it was, and the value returned is thrown away by a caller
// that expects nothing back.
// The results test says: doubleInPlace returns a value
// The kinds test says: receives its parameter as a copy
#include <cstdint>

std::int32_t doubleInPlace(std::int32_t number)
{
    return number * 2;
}
