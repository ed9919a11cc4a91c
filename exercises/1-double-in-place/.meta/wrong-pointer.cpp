// Wrong: doubleInPlace receives a pointer, the C way: it doubles the caller's variable, but only
// as doubleInPlace(&number), not as the task calls it, and it could be given nullptr. The file
// compiles, and the verdict says so: only the tests' call of it does not.
// The results test says: Your file compiles, but the tests' call doubleInPlace(number)
// The kinds test says: the caller must then write doubleInPlace(&number)
#include <cstdint>

void doubleInPlace(std::int32_t *number)
{
    *number *= 2;
}
