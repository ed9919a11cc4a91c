// Wrong: the parameter kinds are right, and two variables are swapped, but with exclusive-or and
// no variable of its own: given one variable twice, as swapValues(n, n), the first line sets it
// to 0, and it stays 0.
// The results test says: itself must leave it as it was. Its parameters are right
#include <cstdint>

void swapValues(std::int32_t &first, std::int32_t &second)
{
    first ^= second;
    second ^= first;
    first ^= second;
}
