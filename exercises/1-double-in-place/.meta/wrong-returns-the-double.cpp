// Wrong: doubleInPlace returns the right double, but of a copy: the caller's variable, which the
// task asks to double, is left as it was, and the value returned is thrown away by a caller
// that expects nothing back. The kinds verdict says what a copy is, not what the body does with
// it: this one doubles nothing.
// The results test says: doubleInPlace returns a value
// The kinds test says: a variable of its own, gone when it returns, so nothing it does to it
#include <cstdint>

std::int32_t doubleInPlace(std::int32_t number)
{
    return number * 2;
}
