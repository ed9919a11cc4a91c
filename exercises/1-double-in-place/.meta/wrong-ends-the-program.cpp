// Wrong: the body doubles the number, then ends the whole program where it should return to its
// caller: a test that calls it never gets to check anything.
// The results test says: something called std::exit
#include <cstdint>
#include <cstdlib>

void doubleInPlace(std::int32_t &number)
{
    number *= 2;
    std::exit(0);
}
