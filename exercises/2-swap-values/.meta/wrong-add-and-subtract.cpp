// Wrong: swapValues swaps by adding and subtracting, with no variable of its own, and even
// leaves a variable swapped with itself alone; but first + second overflows where the sum does
// not fit in 32 bits, which C++ leaves undefined. The sanitizers catch it; without them the
// result usually comes out right, which is what makes undefined behaviour hard to see.
// The results test says: Undefined behaviour, caught by the compiler's sanitizer
// Without sanitizers, the results test passes.
#include <cstdint>

void swapValues(std::int32_t &first, std::int32_t &second)
{
    if (&first == &second) {
        return;
    }
    first = first + second;
    second = first - second;
    first = first - second;
}
