// Wrong: doubleInPlace doubles the caller's variable, through a std::reference_wrapper, the
// library's class that holds a reference where a reference cannot go (in a container, say): a
// copy of it still names the caller's variable, so the results are right, but a reference
// parameter says the same, plainly.
// The kinds test says: receives its parameter as a std::reference_wrapper
#include <cstdint>
#include <functional>

void doubleInPlace(std::reference_wrapper<std::int32_t> number)
{
    number.get() *= 2;
}
