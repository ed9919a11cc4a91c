// Wrong: doubleInPlace receives a pointer, the C way: it doubles the caller's variable, but only
// as doubleInPlace(&number), not as the task calls it, and it could be given nullptr.
// The results test says: does not build: doubleInPlace receives its parameter as a pointer
// The kinds test says: the caller must then write doubleInPlace(&number)
#include <cstdint>

void doubleInPlace(std::int32_t *number)
{
    *number *= 2;
}
