// Wrong: doubleInPlace doubles the caller's variable, but through a reference to const, which
// promises to leave it as it was: the const_cast breaks that promise, and given a const variable
// it would change what must not change. Its results are right; how it receives is not.
// The kinds test says: It changes it all the same, through a const_cast
#include <cstdint>

void doubleInPlace(const std::int32_t &number)
{
    const_cast<std::int32_t &>(number) *= 2;
}
