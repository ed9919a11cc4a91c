// Wrong: doubleInPlace keeps a reference to the variable of its first call, in a static variable,
// and doubles that one ever after: right on the first call only. Once that variable is gone, it
// writes where nothing is.
// The results test says: each call must double the variable it is given
#include <cstdint>

void doubleInPlace(std::int32_t &number)
{
    static std::int32_t &doubled = number;
    doubled *= 2;
}
