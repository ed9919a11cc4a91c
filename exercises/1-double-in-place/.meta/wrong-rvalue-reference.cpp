// Wrong: doubleInPlace receives a reference to a temporary (&&), which cannot be given the
// caller's variable at all.
// The results test says: would not: doubleInPlace receives its parameter as a reference
// The kinds test says: which cannot be given a variable
#include <cstdint>

void doubleInPlace(std::int32_t &&number)
{
    number *= 2;
}
